// CPropertyPageBase: what the tool pages share: field rows kept in step with their edit
// fields and remembered between runs, the enable rule re-evaluated on every edit, Enter pressing
// the action button, dropped paths, the pickers and the output-file prompt, and running an
// operation with the page's user interaction.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "interaction/UserInteraction.h"
#include "pages/PageInteraction.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrake {

class CPageDialogs;

class CPropertyPageBase : public QWidget {
    Q_OBJECT

public:
    // caption is the page's tab caption, groupText the text of the group box around its rows.
    CPropertyPageBase(CPageDialogs& dialogs, const QString& caption, const QString& groupText,
                      QWidget* parent = nullptr);

    const QString& Caption() const { return m_caption; }
    CPageDialogs& Dialogs() { return m_dialogs; }

    // Width the labels need, and the width to give their column, so that the fields of every
    // page of a sheet line up.
    int LabelColumnWidth() const;
    void SetLabelColumnWidth(int width);

    // The output-file prompt, opened in the folder of the running operation's input: the chosen
    // full path, or "" when cancelled.
    std::string ChooseOutputFile(const std::string& defaultName);

    // The fields are remembered in the application's settings (QSettings, user scope), each
    // under its own key; pages that share a key show the same text. LoadFields takes the
    // remembered texts (fields never remembered keep theirs); SaveFields remembers the
    // current ones.
    void LoadFields();
    void SaveFields() const;

    // The first field, where focus starts on this page.
    QLineEdit* FirstField() const;

    // The result message of the page's last successful run (remembered across restarts, with
    // the file it wrote and the fields it ran with), and whether it is current: the fields still
    // hold that run's input and no run failed or was cancelled since. Empty when the page has
    // had no successful run.
    const std::string& LastResult() const { return m_lastResult; }
    const std::string& LastWrittenPath() const { return m_lastWritten; }
    bool LastResultIsCurrent() const;
    // The line under the fields that shows the last result ("lastResult"): "Last run: TEXT"
    // while it is current, "Earlier run: TEXT" otherwise.
    QLabel* LastResultLabel() const { return m_pLastResult; }

    // How long an operation runs before its progress dialog shows (CPageInteraction's default
    // unless changed, as tests do to reach the dialog at once).
    void SetProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

protected:
    enum class FieldKind {
        Folder,       // one folder
        File,         // one file
        SeveralFiles  // one or more files, as a path list (PathField.h)
    };

    // Adds a row (right-aligned label, edit field, "Browse" button) bound to field, under the
    // rows added before, remembered under settingsKey. label carries its mnemonic (&). The
    // edit field is named objectName; the button is "browse" + the same name with its first
    // letter in upper case, unless browseName is given. nameFilters are the file pickers'.
    QPushButton* AddFieldRow(const QString& label, const QString& objectName, std::string& field,
                             const QString& settingsKey, FieldKind kind,
                             const QString& browseName = QString(),
                             const QStringList& nameFilters = QStringList());
    // Adds the action button under the rows; it starts disabled. Enter in a field presses it
    // while it is enabled.
    QPushButton* AddActionButton(const QString& caption, const QString& objectName);

    // true: copies every edit field into its field; false: copies the fields into the edits
    // and re-applies the enable rule.
    void UpdateData(bool saveAndValidate);
    // Applies the page's enable rule to its action button.
    virtual void UpdateDialogControls() = 0;

    // Remembers the fields, then runs operation with the window's user interaction (busy
    // cursor, progress dialog with Cancel, message boxes) and returns its status. Its output
    // prompt opens in the folder that holds input (a file or folder path).
    OperationStatus RunOperation(
        const std::string& input,
        const std::function<OperationStatus(CUserInteraction&)>& operation);

    // The picker of field's row, opened where that field points (or, when it is empty, in the
    // folder last browsed for it); fills the field on confirmation.
    void OnBrowse(std::string& field);

    // Remembers text under key, for a page that shows it later (LoadFields).
    static void Remember(const QString& key, const std::string& text);

    // The row of the last result's line, where a page may add a button of its own.
    QHBoxLayout* LastResultRow() const { return m_pLastResultRow; }
    // Called after the last result or its currency changed (a run, an edit of a field).
    virtual void OnLastResultChanged() {}

private:
    void OnTextChanged();
    void OnReturnPressed();
    // The fields' texts as one string, to tell whether they changed since a run.
    std::string InputText() const;
    QString SettingsGroup() const;
    void LoadLastResult();
    void ShowLastResult();

    struct CFieldRow {
        QLineEdit* pEdit;
        std::string* pField;
        QString settingsKey;
        FieldKind kind;
        QStringList nameFilters;
    };

    CPageDialogs& m_dialogs;
    QString m_caption;
    QGroupBox* m_pGroup;
    QGridLayout* m_pRows;
    std::vector<CFieldRow> m_rows;
    QPushButton* m_pAction = nullptr;
    QWidget* m_pLastInTabOrder = nullptr;
    bool m_bSettingEdits = false;
    std::string m_outputFolder;
    std::string m_lastChosen;  // the output chosen in the running operation
    std::chrono::milliseconds m_progressDelay;
    QHBoxLayout* m_pLastResultRow;
    QLabel* m_pLastResult;
    std::string m_lastResult;
    std::string m_lastWritten;
    std::string m_lastInput;
    bool m_bRunFailedSince = false;  // a run failed or was cancelled after the last result
};

}  // namespace ostrake
