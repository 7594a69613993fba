/*
 * Asks the desktop portal on the session bus for a folder and hands back the path the user picked.
 * The entry point opens its own bus connection, works out the name of the request object,
 * subscribes to its Response signal and only then sends the OpenFile call. The reply to that call
 * merely names the request; the choice itself arrives later as the signal, which a polling loop
 * picks out and decodes from a file URI into a plain path. The connection is shared by these steps
 * and lives for one question.
 */
#include "platform/sdl/portal_folder.h"

#include <dbus/dbus.h>

#include <cstring>

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalObject[] = "/org/freedesktop/portal/desktop";
constexpr char kFileChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kTitle[] = "TALMERK: the game folder";
// Used twice, as the handle_token option and as the last part of the path that RequestObject
// builds; the two must stay equal, or the subscription made before the call listens to the wrong
// object.
constexpr char kToken[] = "talmerk_folder";
// Long enough for a portal that is started on the first call.
constexpr int kCallTimeoutMs = 10000;
// The wait for the answer wakes at least this often to look at the stop flag.
constexpr int kStopCheckMs = 100;

// A dictionary entry of the options: key and a variant of one value.
void AddOption(DBusMessageIter& options, const char* key, int type, const char* signature, const void* value) {
  // libdbus wants containers closed in the reverse order of opening: the variant, then the entry,
  // while the caller closes the array around them. Values go in by address, so a string is passed
  // as the address of its char pointer.
  DBusMessageIter entry, variant;
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
  dbus_message_iter_append_basic(&variant, type, value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&options, &entry);
}

// The folder as the portal takes it: bytes with their NUL.
void AddFolderOption(DBusMessageIter& options, const char* key, const std::string& folder) {
  DBusMessageIter entry, variant, bytes;
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "ay", &variant);
  dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &bytes);
  const char* data = folder.c_str();
  // The NUL counts as a byte of the array: "/tmp" is sent as 5 bytes. A byte array, unlike a D-Bus
  // string, may also hold a path that is not valid UTF-8.
  dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(folder.size() + 1));
  dbus_message_iter_close_container(&variant, &bytes);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&options, &entry);
}

DBusMessage* OpenFileCall(const std::string& start) {
  DBusMessage* call = dbus_message_new_method_call(kPortal, kPortalObject, kFileChooser, "OpenFile");
  if (!call) return nullptr;
  DBusMessageIter arguments, options;
  dbus_message_iter_init_append(call, &arguments);
  const char* parent = "";
  const char* title = kTitle;
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &parent);
  dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &title);
  dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
  const char* token = kToken;
  // libdbus reads a boolean as a 32-bit dbus_bool_t, so the address of a C++ bool would not do
  // here.
  const dbus_bool_t yes = TRUE;
  AddOption(options, "handle_token", DBUS_TYPE_STRING, "s", &token);
  AddOption(options, "directory", DBUS_TYPE_BOOLEAN, "b", &yes);
  AddOption(options, "modal", DBUS_TYPE_BOOLEAN, "b", &yes);
  AddFolderOption(options, "current_folder", start);
  dbus_message_iter_close_container(&arguments, &options);
  return call;
}

// The request object that will answer, as the portal names it from our
// name on the bus and the token: ":1.42" gives "1_42".
std::string RequestObject(DBusConnection* bus) {
  std::string sender = dbus_bus_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalObject) + "/request/" + sender + "/" + kToken;
}

void WatchResponse(DBusConnection* bus, const std::string& request) {
  const std::string rule =
      std::string("type='signal',interface='") + kRequest + "',member='Response',path='" + request + "'";
  // With no error argument libdbus queues the rule without waiting for the bus to reply. Messages
  // of one connection keep their order, so the rule still reaches the bus before a call sent after
  // it.
  dbus_bus_add_match(bus, rule.c_str(), nullptr);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a local file:// URI, its %XX escapes undone; false for any
// other URI.
bool PathOfUri(const char* uri, std::string& path) {
  constexpr char kScheme[] = "file://";
  if (std::strncmp(uri, kScheme, sizeof kScheme - 1) != 0) return false;
  const char* at = std::strchr(uri + sizeof kScheme - 1, '/');  // past a host name, if any
  if (!at) return false;
  path.clear();
  for (; *at; ++at) {
    if (*at == '%' && HexDigit(at[1]) >= 0 && HexDigit(at[2]) >= 0) {
      path += static_cast<char>(HexDigit(at[1]) * 16 + HexDigit(at[2]));
      at += 2;
    } else {
      path += *at;
    }
  }
  return true;
}

// The Response signal: 0 and the URIs chosen, or another code for a cancel.
PortalAnswer ReadResponse(DBusMessage* response, std::string& folder) {
  DBusMessageIter arguments, results;
  dbus_uint32_t code = 2;
  if (!dbus_message_iter_init(response, &arguments) || dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_UINT32)
    return PortalAnswer::kCancelled;
  dbus_message_iter_get_basic(&arguments, &code);
  if (code != 0 || !dbus_message_iter_next(&arguments) || dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_ARRAY)
    return PortalAnswer::kCancelled;
  for (dbus_message_iter_recurse(&arguments, &results); dbus_message_iter_get_arg_type(&results) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&results)) {
    DBusMessageIter entry, variant, uris;
    const char* key = nullptr;
    dbus_message_iter_recurse(&results, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    dbus_message_iter_get_basic(&entry, &key);
    if (std::strcmp(key, "uris") != 0 || !dbus_message_iter_next(&entry) ||
        dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
      continue;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) continue;
    dbus_message_iter_recurse(&variant, &uris);
    const char* uri = nullptr;
    if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) continue;
    dbus_message_iter_get_basic(&uris, &uri);
    // Only the first URI of the list is looked at, and folder is changed only if it is a file URI
    // with a path.
    if (PathOfUri(uri, folder)) return PortalAnswer::kChosen;
  }
  return PortalAnswer::kCancelled;
}

// Waits for the request's answer, or for stop, which closes the dialog.
PortalAnswer AwaitResponse(DBusConnection* bus, const std::string& request, std::string& folder,
                           const std::atomic<bool>& stop) {
  while (!stop && dbus_connection_read_write(bus, kStopCheckMs)) {
    while (DBusMessage* message = dbus_connection_pop_message(bus)) {
      const bool answer =
          dbus_message_is_signal(message, kRequest, "Response") && request == dbus_message_get_path(message);
      const PortalAnswer got = answer ? ReadResponse(message, folder) : PortalAnswer::kNoPortal;
      // The strings read from the message belong to it, so ReadResponse has copied the path into
      // folder before this release.
      dbus_message_unref(message);
      if (answer) return got;
    }
  }
  // Reached when stop is set or the connection is lost. The flush pushes the Close out now,
  // because the caller closes the connection right afterwards.
  if (DBusMessage* close = dbus_message_new_method_call(kPortal, request.c_str(), kRequest, "Close")) {
    dbus_connection_send(bus, close, nullptr);
    dbus_connection_flush(bus);
    dbus_message_unref(close);
  }
  return PortalAnswer::kCancelled;
}

}  // namespace

PortalAnswer ChooseFolderThroughPortal(const std::string& start, std::string& folder, const std::atomic<bool>& stop) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection, since the loop in AwaitResponse pops and discards messages that on a
  // shared one could be meant for other code in the process.
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  dbus_error_free(&error);
  if (!bus) return PortalAnswer::kNoPortal;
  dbus_connection_set_exit_on_disconnect(bus, FALSE);  // the bus going away must not end the program
  std::string request = RequestObject(bus);
  WatchResponse(bus, request);  // before the call: the answer may come at once
  PortalAnswer answer = PortalAnswer::kNoPortal;
  DBusMessage* call = OpenFileCall(start);
  DBusMessage* reply = call ? dbus_connection_send_with_reply_and_block(bus, call, kCallTimeoutMs, &error) : nullptr;
  const char* handle = nullptr;
  // A call that fails or times out leaves no reply, and a reply without an object path fails here;
  // either way the answer stays kNoPortal.
  if (reply && dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID)) {
    // An older portal names its request otherwise.
    if (request != handle) {
      // Copied, because handle points into reply.
      request = handle;
      WatchResponse(bus, request);
    }
    answer = AwaitResponse(bus, request, folder, stop);
  }
  dbus_error_free(&error);
  if (reply) dbus_message_unref(reply);
  if (call) dbus_message_unref(call);
  // A private connection must be closed explicitly before its last reference is dropped.
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return answer;
}
