// The archive step: the operator's archiver run through the command
// interpreter after the list is written.
#ifndef WICKFOLD_APP_ARCHIVE_H_
#define WICKFOLD_APP_ARCHIVE_H_

namespace app {

// Always returns; the child's outcome is not looked at.
void RunArchiver();

}  // namespace app

#endif  // WICKFOLD_APP_ARCHIVE_H_
