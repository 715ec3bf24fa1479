/*
 * Replaces the held names with a folder's listing, or with none when the listing fails.
 */
#include "sentence/frm_file_list.h"

namespace kr471 {

FsResult frmFileList::SetFolder(const QString& folder) {
    FsValue<QStringList> listed = fs_.ListFiles(folder, pattern_);
    names_ = listed ? std::move(listed.Value) : QStringList();
    return listed ? FsResult::Done() : FsResult::Failed(listed.ErrorText);
}

} // namespace kr471
