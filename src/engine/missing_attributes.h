// What a copy lacks of its source's extended attributes, told in the log as the reason of the file or
// folder that lacks them.
#pragma once

#include <string>
#include <vector>

#include "platform/extended_attributes.h"

namespace copier {

// "в копии нет расширенных атрибутов: user.note (No space left on device)", each attribute with its
// reason (Windows-1251).
std::string MissingAttributesText(const std::vector<RefusedAttribute>& missing);

}  // namespace copier
