#include "cues/save_policy.h"

#include "cues/lrc_file.h"
#include "cues/script_save.h"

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

} // namespace lumicue
