#include "platform/extended_attributes.h"

#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "platform/system.h"

namespace copier {

namespace {

// The calls on one entry: through a descriptor open on it, or through a path that reaches the entry
// itself without following it.
class AttributeCalls {
 public:
  explicit AttributeCalls(int descriptor) : descriptor_(descriptor) {}
  explicit AttributeCalls(std::string path) : path_(std::move(path)) {}

  ssize_t List(char* names, std::size_t size) const {
    return descriptor_ >= 0 ? flistxattr(descriptor_, names, size) : llistxattr(path_.c_str(), names, size);
  }
  ssize_t Get(const char* name, char* value, std::size_t size) const {
    return descriptor_ >= 0 ? fgetxattr(descriptor_, name, value, size)
                            : lgetxattr(path_.c_str(), name, value, size);
  }
  int Set(const std::string& name, const std::string& value) const {
    return descriptor_ >= 0 ? fsetxattr(descriptor_, name.c_str(), value.data(), value.size(), 0)
                            : lsetxattr(path_.c_str(), name.c_str(), value.data(), value.size(), 0);
  }

 private:
  int descriptor_ = -1;
  std::string path_;
};

// The calls of extended attributes take no folder descriptor, and the folders held here are open only as
// places (O_PATH), which those calls refuse; the system's own name of the open folder reaches the entry
// all the same, and no link on the way to the folder is followed anew.
std::string EntryPath(int folder, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

RefusedAttribute Refusal(std::string name, int code) {
  return {std::move(name), code, FailureReason(code)};
}

// Grows a buffer to what the system says it needs until a call fits: an attribute may grow between the
// two calls.
template <typename Call>
ssize_t CallWithRoom(std::string& buffer, Call call) {
  while (true) {
    const ssize_t needed = call(nullptr, 0);
    if (needed < 0) return needed;
    buffer.resize(static_cast<std::size_t>(needed));
    const ssize_t length = call(buffer.data(), buffer.size());
    if (length >= 0 || errno != ERANGE) return length;
  }
}

// The names, each ended by a zero byte; empty when there are none. Most files have none, which the first
// call into a buffer on the stack tells without more.
std::string ListedNames(const AttributeCalls& calls, std::vector<RefusedAttribute>& unread) {
  std::array<char, 256> first{};
  ssize_t length = calls.List(first.data(), first.size());
  if (length >= 0) return std::string(first.data(), static_cast<std::size_t>(length));
  std::string names;
  if (errno == ERANGE) {
    length =
        CallWithRoom(names, [&calls](char* buffer, std::size_t size) { return calls.List(buffer, size); });
  }
  if (length >= 0) {
    names.resize(static_cast<std::size_t>(length));
    return names;
  }
  // A file system that keeps no attributes has none to give.
  if (errno != ENOTSUP) unread.push_back(Refusal({}, errno));
  return {};
}

ExtendedAttributes Read(const AttributeCalls& calls) {
  ExtendedAttributes attributes;
  const std::string names = ListedNames(calls, attributes.unread);
  for (std::size_t start = 0; start < names.size();) {
    const std::size_t end = std::min(names.find('\0', start), names.size());
    std::string name = names.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    std::string value;
    const ssize_t length = CallWithRoom(
        value, [&](char* buffer, std::size_t size) { return calls.Get(name.c_str(), buffer, size); });
    if (length >= 0) {
      value.resize(static_cast<std::size_t>(length));
      attributes.read.push_back({std::move(name), std::move(value)});
    } else if (errno != ENODATA) {  // one removed since it was listed is simply gone
      attributes.unread.push_back(Refusal(std::move(name), errno));
    }
  }
  return attributes;
}

// ENOTSUP says that the file system keeps no attribute of the kind; EPERM says so only where it keeps none
// at all, as a FUSE drive may answer, for elsewhere it is a right this process lacks: a capability, or a
// trusted attribute given by an unprivileged user.
bool RefusedByItsFileSystem(const AttributeCalls& target, int code) {
  if (code == EOPNOTSUPP || code == ENOSYS) return true;
  return code == EPERM && target.List(nullptr, 0) < 0 && (errno == EOPNOTSUPP || errno == ENOSYS);
}

std::vector<RefusedAttribute> Give(const AttributeCalls& calls, const ExtendedAttributes& attributes) {
  std::vector<RefusedAttribute> refused = attributes.unread;
  for (const ExtendedAttribute& attribute : attributes.read) {
    if (calls.Set(attribute.name, attribute.value) == 0) continue;
    const int code = errno;
    refused.push_back(Refusal(attribute.name, code));
    refused.back().by_design = RefusedByItsFileSystem(calls, code);
  }
  return refused;
}

}  // namespace

std::vector<RefusedAttribute> CopyExtendedAttributes(const File& source, const File& target) {
  const ExtendedAttributes attributes = Read(AttributeCalls(source.Descriptor()));
  if (attributes.read.empty() && attributes.unread.empty()) return {};
  return Give(AttributeCalls(target.Descriptor()), attributes);
}

// A folder that is not open has no descriptor, and its path then names nothing: every call fails.
ExtendedAttributes ExtendedAttributesOf(const HeldFolder& entry) {
  return Read(AttributeCalls(EntryPath(entry.Descriptor(), entry.Name())));
}

ExtendedAttributes ExtendedAttributesOf(const FolderHandle& folder) {
  return Read(AttributeCalls(EntryPath(folder.Descriptor(), ".")));
}

std::vector<RefusedAttribute> GiveExtendedAttributes(const HeldFolder& folder, const std::string& name,
                                                     const ExtendedAttributes& attributes) {
  if (attributes.read.empty()) return attributes.unread;
  return Give(AttributeCalls(EntryPath(folder.Descriptor(), name)), attributes);
}

}  // namespace copier
