// For the platform layer alone: what a file's status, as the system gave it, says of its metadata.
#pragma once

#include <sys/stat.h>

#include "platform/file_metadata.h"

namespace copier {

FileMetadata MetadataFromStatus(const struct stat& status);

}  // namespace copier
