// Extended attributes travel with a copy as `cp -a` carries them: the user's, the security ones (a file
// capability among them), the ACLs (system.posix_acl_access and system.posix_acl_default) and, where this
// process may see them, the trusted ones; whatever the source lists. They are given after the owner, whose
// change clears a file capability.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace copier {

struct ExtendedAttribute {
  std::string name;  // as the system spells it ("user.note")
  std::string value;
};

// An attribute of the source that its copy lacks, and why: the target refused it (its file system keeps no
// such attribute or has no room for it, or this process may not give it), or it could not be read.
struct RefusedAttribute {
  std::string name;    // as the system spells it; empty when the source's list itself could not be read
  int code = 0;        // the system's error number
  std::string reason;  // its text (Windows-1251)
  // The target's file system keeps no such attribute by design (exFAT, FAT, an sshfs share), rather than
  // lacking room or a right for this one.
  bool by_design = false;
};

// What an entry carries, and what of it could not be read.
struct ExtendedAttributes {
  std::vector<ExtendedAttribute> read;
  std::vector<RefusedAttribute> unread;
};

// From a regular file to its copy, through the descriptors both are open with; what the copy lacks. A
// source without any costs one call.
std::vector<RefusedAttribute> CopyExtendedAttributes(const File& source, const File& target);

// Of the entry itself (a symbolic link is not followed).
ExtendedAttributes ExtendedAttributesOf(const HeldFolder& entry);
// Of a folder itself.
ExtendedAttributes ExtendedAttributesOf(const FolderHandle& folder);

// To the entry of that name in the folder itself; what it lacks afterwards, the unread ones included (never
// by design).
std::vector<RefusedAttribute> GiveExtendedAttributes(const HeldFolder& folder, const std::string& name,
                                                     const ExtendedAttributes& attributes);

}  // namespace copier
