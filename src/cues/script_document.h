#pragma once
// The document the main window works on, apart from the memo's text and the rows (the editor
// and the cue list own those): the files behind it and which of its two pages is shown. Undo
// steps and the autosave keep it whole.

#include "cues/file_stamp.h"

#include <QString>

namespace lumicue {

struct ScriptDocument {
    // The file 保存 writes ("" until the script has one).
    QString SaveFileName;
    // SaveFileName as it was on disk when read or saved, to notice a change by another program.
    FileStamp saveFileStamp;
    // The LRC file the memo was converted from ("" otherwise): offered, as a text file, for the
    // first save, which never goes back over the LRC file unasked.
    QString lrcFileName;
    // The list (sending) page rather than the memo (preparation) page; another tab in front
    // changes nothing.
    bool sendingView = false;

    // The page shown: 0 preparation, 1 sending.
    int page() const { return sendingView ? 1 : 0; }
    // A new script: no file behind it.
    void forgetFiles() {
        SaveFileName.clear();
        saveFileStamp = {};
        lrcFileName.clear();
    }
    bool operator==(const ScriptDocument&) const = default;
};

} // namespace lumicue
