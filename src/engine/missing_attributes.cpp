/*
 * Splits the attributes a copy lacks into two kinds: those its file system refuses by design only
 * raise a flag in `not_kept`, and the rest are returned for the item's own report. That report is
 * then built as one line naming each attribute with its reason.
 */
#include "engine/missing_attributes.h"

#include "platform/cp1251.h"
#include "platform/name_escape.h"

namespace copier {

// The own failures keep the order of `missing`. Several by-design entries set the flag just once,
// and an empty input returns empty and leaves `not_kept` as it was.
std::vector<RefusedAttribute> OwnFailures(const std::vector<RefusedAttribute>& missing, NotKept& not_kept) {
  std::vector<RefusedAttribute> own;
  for (const RefusedAttribute& attribute : missing) {
    if (attribute.by_design) {
      not_kept.extended_attributes = true;
    } else {
      own.push_back(attribute);
    }
  }
  return own;
}

std::string MissingAttributesText(const std::vector<RefusedAttribute>& missing) {
  std::string text = "в копии нет расширенных атрибутов: "_cp;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text += ", ";
    // An attribute's name is the system's bytes, held as every outside name is.
    const RefusedAttribute& attribute = missing[i];
    // An empty name marks an attribute list that could not be read, so a fixed phrase takes the
    // place of a name.
    text +=
        attribute.name.empty() ? std::string("их список не прочитан"_cpv) : HeldFromSystem(attribute.name);
    text += " (" + attribute.reason + ")";
  }
  return text;
}

}  // namespace copier
