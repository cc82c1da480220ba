#include "cues/save_policy.h"

#include "cues/lrc_file.h"
#include "cues/script_save.h"

#include <QFileInfo>

namespace lumicue {

std::optional<QString> nothingToSave(const std::vector<CueRow>& rows) {
    if (rowCountWithoutTrailingEmpty(rows) > 0)
        return std::nullopt;
    return QStringLiteral("保存する行がありません。ファイルは変更していません。\n"
                          "「準備完了」で取り込んでから保存してください。");
}

QString firstSaveSuggestion(const QString& lrcFileName, const QString& lastFolder) {
    if (isLrcFileName(lrcFileName))
        return lrcFileName.chopped(4) + QStringLiteral(".txt");
    if (!lrcFileName.isEmpty())
        return lrcFileName + QStringLiteral(".txt");
    if (!lastFolder.isEmpty())
        return lastFolder + u'/';
    return {};
}

bool changedOnDisk(const QString& name, const QString& nameBefore, const FileStamp& known,
                   const FileStamp& onDisk) {
    return name == nameBefore && known.exists && onDisk.exists && !(onDisk == known);
}

QString changedOnDiskQuestion(const QString& name) {
    return QStringLiteral("%1\nは読み込んだ後に変更されています。上書きしますか？").arg(name);
}

SaveOutcome saveRows(const QString& name, const std::vector<CueRow>& rows) {
    SaveOutcome outcome;
    int leftOut = 0;
    if (isLrcFileName(name)) {
        const auto written = writeLrcFile(name, rows);
        outcome.error = written.error;
        leftOut = written.leftOut;
    } else {
        outcome.error = writeScriptFile(name, rows);
    }
    if (outcome.error)
        return outcome;
    outcome.stamp = stampOf(name);
    outcome.doneMessage = QStringLiteral("保存しました。\n") + name;
    if (leftOut > 0)
        outcome.doneMessage += u'\n' + lrcLeftOutMessage(leftOut);
    return outcome;
}

SaveResult saveDocument(ScriptDocument& doc, const std::vector<CueRow>& rows,
                        const QString& lastFolder, const SaveQuestions& ask) {
    SaveResult result;
    if (const auto nothing = nothingToSave(rows)) {
        result.outcome = SaveResult::Outcome::Refused;
        result.message = *nothing;
        return result;
    }
    const QString nameBefore = doc.SaveFileName;
    if (doc.SaveFileName.isEmpty()) {
        const auto name =
            ask.firstName(doc.lrcFileName, firstSaveSuggestion(doc.lrcFileName, lastFolder));
        if (!name)
            return result;
        doc.SaveFileName = *name;
    }
    while (QFileInfo::exists(doc.SaveFileName)) {
        const auto name = ask.existingName(doc.SaveFileName);
        if (!name)
            return result;
        if (*name == doc.SaveFileName)
            break;
        doc.SaveFileName = *name;
    }
    if (changedOnDisk(doc.SaveFileName, nameBefore, doc.saveFileStamp, stampOf(doc.SaveFileName)) &&
        !ask.confirm(changedOnDiskQuestion(doc.SaveFileName)))
        return result;
    const std::vector<CueRow> kept(rows.begin(), rows.begin() + rowCountWithoutTrailingEmpty(rows));
    const SaveOutcome written = saveRows(doc.SaveFileName, kept);
    if (written.error) {
        // Keeping a name that failed (empty, or in a missing folder) would send every later
        // save straight into the same failure without asking for a name again.
        doc.SaveFileName = nameBefore;
        result.outcome = SaveResult::Outcome::Failed;
        result.message = *written.error;
        return result;
    }
    doc.saveFileStamp = written.stamp;
    result.outcome = SaveResult::Outcome::Saved;
    result.message = written.doneMessage;
    return result;
}

} // namespace lumicue
