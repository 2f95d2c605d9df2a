// What a copy lacks of its source's extended attributes, told in the log as the reason of the file or
// folder that lacks them.
#pragma once

#include <string>
#include <vector>

#include "platform/extended_attributes.h"
#include "platform/file_metadata.h"

namespace copier {

// Of what a copy lacks, the attributes refused for a reason of their own (no room, no right, a failure to
// read them), which its file or folder reports; those that its file system keeps none of by design are
// added to `not_kept`, said once per operation.
std::vector<RefusedAttribute> OwnFailures(const std::vector<RefusedAttribute>& missing, NotKept& not_kept);

// "в копии нет расширенных атрибутов: user.note (No space left on device)", each attribute with its
// reason (Windows-1251).
std::string MissingAttributesText(const std::vector<RefusedAttribute>& missing);

}  // namespace copier
