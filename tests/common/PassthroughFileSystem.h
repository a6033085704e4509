// What the tests' FUSE file systems share: the operations that pass a call straight on to the backing
// folder. Each file system sets its own getattr, rename and chmod (and whatever else it refuses) on top.

#pragma once

#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>

#include <string>
#include <sys/stat.h>

namespace passthrough {

// Takes the backing folder from the command line; false, with the reason on stderr, when it does not resolve.
bool useBackingFolder(const char *argument);

std::string real(const char *path);
int failure();

// The status the backing folder gives, before a file system presents it its own way.
int backingAttributes(const char *path, struct stat *status, struct fuse_file_info *file);

fuse_operations operations();

} // namespace passthrough
