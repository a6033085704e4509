#pragma once

#include "platform/files/FileIdentity.h"

// The device and inode of a file or folder in a case folder: what "still the same" means there.
using ArchiveFileIdentity = FileIdentity;
