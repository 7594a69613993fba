// A stand-in for the desktop portal's file chooser on the session bus, for
// the window test: fake-portal READY LOG ANSWER. Once it holds the portal's
// name it writes READY; each OpenFile call is written into LOG (title and
// options, a line each) and answered at once with the URI ANSWER, or not at
// all when ANSWER is "never"; a Close of the request is written as "closed".
#include <dbus/dbus.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Serves one bus connection from a single loop, handling messages in the order they arrive. For an
// OpenFile call, the options are logged first, because the caller's token is found among them, and
// the token and the sender's bus name then make the request's object path. That one path goes into
// the method reply and is also the object that the Response signal comes from, which lets the
// caller match the answer to its call.
constexpr char kRequest[] = "org.freedesktop.portal.Request";

// Sender ":1.42" with token "t" gives ".../request/1_42/t": the colon is dropped and dots become
// underscores, since a D-Bus object path allows neither.
std::string RequestObject(DBusMessage* call, const std::string& token) {
  std::string sender = dbus_message_get_sender(call);
  sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

// Title and options into the log; the handle token back.
std::string LogCall(DBusMessage* call, std::ofstream& log) {
  DBusMessageIter arguments, options;
  const char* text = nullptr;
  // Stays "t" when the options hold no handle_token.
  std::string token = "t";
  dbus_message_iter_init(call, &arguments);
  dbus_message_iter_next(&arguments);  // the parent window
  dbus_message_iter_get_basic(&arguments, &text);
  log << "title=" << text << "\n";
  dbus_message_iter_next(&arguments);
  // Past the last entry the iterator's type is no longer a dictionary entry, which ends the loop;
  // an empty dictionary logs no options.
  for (dbus_message_iter_recurse(&arguments, &options); dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&options)) {
    DBusMessageIter entry, variant;
    const char* key = nullptr;
    dbus_message_iter_recurse(&options, &entry);
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &variant);
    log << key << "=";
    if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING) {
      dbus_message_iter_get_basic(&variant, &text);
      log << text;
      if (std::strcmp(key, "handle_token") == 0) token = text;
    } else if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
      // libdbus writes a 32-bit dbus_bool_t here, so a one-byte C++ bool would be overrun.
      dbus_bool_t yes = FALSE;
      dbus_message_iter_get_basic(&variant, &yes);
      log << (yes ? "true" : "false");
    } else if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_ARRAY) {
      DBusMessageIter bytes;
      const char* data = nullptr;
      int count = 0;
      dbus_message_iter_recurse(&variant, &bytes);
      dbus_message_iter_get_fixed_array(&bytes, &data, &count);
      // The count includes the closing NUL, which is left out of the log: the five bytes of "/tmp"
      // and its NUL log four characters.
      log << std::string(data, static_cast<std::size_t>(count > 0 ? count - 1 : 0));
    }
    log << "\n";
  }
  // The process keeps running with the log open, so without this a reader might not see the lines
  // yet.
  log.flush();
  return token;
}

// Builds the body as a response code, 0 for success, and a dictionary whose "uris" entry is a
// variant holding a one-element string array. Containers must be closed innermost first.
void Respond(DBusConnection* bus, const std::string& request, const char* uri) {
  DBusMessage* signal = dbus_message_new_signal(request.c_str(), kRequest, "Response");
  DBusMessageIter arguments, results, entry, variant, uris;
  dbus_message_iter_init_append(signal, &arguments);
  const dbus_uint32_t code = 0;
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &code);
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &results);
  dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  const char* key = "uris";
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
  dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &uri);
  dbus_message_iter_close_container(&variant, &uris);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&results, &entry);
  dbus_message_iter_close_container(&arguments, &results);
  dbus_connection_send(bus, signal, nullptr);
  dbus_message_unref(signal);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fake-portal READY LOG ANSWER\n");
    return 2;
  }
  DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, nullptr);
  // Without queueing, a name that is already owned makes the program exit with 1 before READY is
  // written.
  if (!bus || dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) !=
                  DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
    return 1;
  std::ofstream log(argv[2]);
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the loop starts blocking.
  std::ofstream(argv[1]) << "ready\n";
  while (dbus_connection_read_write(bus, -1)) {
    // One read can bring in several messages; all are taken before blocking again, or the rest
    // would wait for new traffic.
    while (DBusMessage* message = dbus_connection_pop_message(bus)) {
      if (dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile")) {
        const std::string request = RequestObject(message, LogCall(message, log));
        DBusMessage* reply = dbus_message_new_method_return(message);
        const char* path = request.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
        dbus_connection_send(bus, reply, nullptr);
        dbus_message_unref(reply);
        if (std::strcmp(argv[3], "never") != 0) Respond(bus, request, argv[3]);
      } else if (dbus_message_is_method_call(message, kRequest, "Close")) {
        log << "closed\n";
        log.flush();
      }
      // A popped message belongs to this loop, so it is released here whether or not it was
      // handled.
      dbus_message_unref(message);
    }
  }
  return 0;
}
