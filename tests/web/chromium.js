// Debian's Chromium, headless, for the browser test and the browser
// benchmark: a scratch home and profile, and an end that leaves no process.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

async function LaunchChromium(scratch, env = {}) {
  const home = path.join(scratch, 'home');
  fs.mkdirSync(home, { recursive: true });
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(scratch, 'profile')}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args,
    // In a UTF-8 locale whatever LANG says: Chromium names the host's files
    // in the locale's character set, and in one without UTF-8 (LANG unset,
    // as in a container) a folder such as "ñ" could not be picked.
    env: { ...process.env, HOME: home, LC_ALL: 'C.UTF-8', ...env },
    headless: true,
    userDataDir: path.join(scratch, 'profile'),
  });
}

// Whatever happened, the browser ends: asked first, then its process group
// (it was started as the group's leader) killed.
async function EndChromium(browser) {
  const pid = browser.process().pid;
  await Promise.race([browser.close().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 5000))]);
  try {
    process.kill(-pid, 'SIGKILL');
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;
  }
}

module.exports = { LaunchChromium, EndChromium };
