#pragma once
// What "保存" does with the document, without windows: whether there is anything to write,
// the name offered for a first save, whether the file changed on disk since it was read or
// saved, and the write itself (LRC for a ".lrc" name, the script format otherwise).

#include "cues/cue_row.h"
#include "cues/file_stamp.h"
#include "cues/script_document.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace lumicue {

// The message when the rows hold no line (an empty list would overwrite the script with
// nothing: in the preparation view the list is empty and the file is the only copy).
std::optional<QString> nothingToSave(const std::vector<CueRow>& rows);

// A first save offers a text file beside the LRC file the script came from, else the last
// folder with the name left to the performer.
QString firstSaveSuggestion(const QString& lrcFileName, const QString& lastFolder);

// Another program (an editor, a second copy of the script) wrote the file since it was read
// or saved under this name: the one question before overwriting.
bool changedOnDisk(const QString& name, const QString& nameBefore, const FileStamp& known,
                   const FileStamp& onDisk);
QString changedOnDiskQuestion(const QString& name);

struct SaveOutcome {
    std::optional<QString> error; // for the performer; the old file is untouched
    FileStamp stamp;              // of the file written
    QString doneMessage;          // "保存しました。…" with what LRC left out
};

// Writes the rows under the name.
SaveOutcome saveRows(const QString& name, const std::vector<CueRow>& rows);

// What 保存 asks the performer; the window answers with its dialogs. Nothing: cancelled.
struct SaveQuestions {
    // The name for a first save; `offered` is filled in.
    std::function<std::optional<QString>(const QString& lrcFileName, const QString& offered)>
        firstName;
    // A file exists under `name`: the name to write, `name` itself to overwrite it.
    std::function<std::optional<QString>(const QString& name)> existingName;
    std::function<bool(const QString& question)> confirm;
};

struct SaveResult {
    enum class Outcome { Cancelled, Refused, Failed, Saved };
    Outcome outcome = Outcome::Cancelled;
    QString message; // Refused and Failed: the error; Saved: what was written
};

// The whole of 保存: a first save asks for a name; while a file exists under the name, another
// name is asked for until the performer keeps one; a file another program changed is
// overwritten only when confirmed; the rows without their trailing empty ones are written.
// `doc` keeps every name accepted on the way (a name whose write failed is taken back) and
// takes the written file's stamp.
SaveResult saveDocument(ScriptDocument& doc, const std::vector<CueRow>& rows,
                        const QString& lastFolder, const SaveQuestions& ask);

} // namespace lumicue
