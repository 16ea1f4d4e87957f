// libacl and libattr, which only a Save that replaces a file uses (to give the new file the old
// one's ACL and extended attributes), loaded by that Save.
#include <acl/libacl.h>
#include <attr/libattr.h>

#include "pc/posix_folder/loaded_library.h"

namespace {
pc::LoadedLibrary acl(FENRO_ACL_SONAME);
pc::LoadedLibrary attr(FENRO_ATTR_SONAME);
}  // namespace

FENRO_FORWARD(acl, int, perm_copy_file, (const char* from, const char* to, error_context* context),
              (from, to, context))
FENRO_FORWARD(acl, int, perm_copy_fd,
              (const char* from_name, int from, const char* to_name, int to,
               error_context* context),
              (from_name, from, to_name, to, context))
FENRO_FORWARD(attr, int, attr_copy_fd,
              (const char* from_name, int from, const char* to_name, int to,
               int (*check)(const char*, error_context*), error_context* context),
              (from_name, from, to_name, to, check, context))
FENRO_FORWARD(attr, int, attr_copy_check_permissions, (const char* name, error_context* context),
              (name, context))
