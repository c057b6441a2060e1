// CPropertyPageBase: a tool page drawn with Qt over its model (CPageModel): a row per field
// (label, edit field, Browse) kept in step with the model, the action button following its
// enable rule, Enter pressing it, dropped paths, the pickers and the output-file prompt, the
// last result's line, and running the page's operation with the window's user interaction.
// Capture, Generate, Join, Check and List are this page alone; Coverage adds its results.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "interaction/UserInteraction.h"
#include "pages/model/PageModel.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ostrake {

class CPageDialogs;

// The window's remembered values in its settings file (QSettings, user scope).
class CQtSettingsStore : public CSettingsStore {
public:
    bool Get(const std::string& key, std::string& value) const override;
    void Set(const std::string& key, const std::string& value) override;
};

class CPropertyPageBase : public QWidget {
    Q_OBJECT

public:
    CPropertyPageBase(PageKind kind, CPageDialogs& dialogs, QWidget* parent = nullptr);

    QString Caption() const;
    CPageDialogs& Dialogs() { return m_dialogs; }
    const CPageModel& Model() const { return m_model; }

    // Width the labels need, and the width to give their column, so that the fields of every
    // page of a sheet line up.
    int LabelColumnWidth() const;
    void SetLabelColumnWidth(int width);

    // The output-file prompt of the running operation, opened where the model says: the chosen
    // full path, or "" when cancelled.
    std::string ChooseOutputFile(const std::string& defaultName);

    // Takes the remembered fields and last result (pages that share a field show the latest);
    // SaveFields remembers the current ones.
    void LoadFields();
    void SaveFields() const;

    // The first field, where focus starts on this page.
    QLineEdit* FirstField() const;

    const std::string& LastResult() const { return m_model.LastResult(); }
    const std::string& LastWrittenPath() const { return m_model.LastWrittenPath(); }
    bool LastResultIsCurrent() const { return m_model.LastResultIsCurrent(); }
    // The line under the fields that shows the last result ("lastResult").
    QLabel* LastResultLabel() const { return m_pLastResult; }

    // How long an operation runs before its progress dialog shows (CPageInteraction's default
    // unless changed, as tests do to reach the dialog at once).
    void SetProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

protected:
    // Runs the page's operation (after the model's questions, with the busy cursor, progress
    // dialog with Cancel and message boxes) and shows the fields and last result it leaves.
    OperationStatus RunAction();
    // What the action button does; Coverage shows its results after the run.
    virtual void OnAction() { RunAction(); }

    CPageModel& Model() { return m_model; }

    // The row of the last result's line, where a page may add a button of its own.
    QHBoxLayout* LastResultRow() const { return m_pLastResultRow; }
    // Called after the last result or its currency changed (a run, an edit of a field).
    virtual void OnLastResultChanged() {}
    // Shows the model's last-result line.
    void ShowLastResult();

private:
    void AddFieldRow(std::size_t index);
    void AddActionButton();
    // Copies the model's fields into the edits and applies the enable rule.
    void ShowFields();
    void OnTextChanged();
    void OnReturnPressed();
    void OnBrowse(std::size_t index);

    CPageDialogs& m_dialogs;
    CQtSettingsStore m_settings;
    CPageModel m_model;
    QGroupBox* m_pGroup;
    QGridLayout* m_pRows;
    std::vector<QLineEdit*> m_edits;
    QPushButton* m_pAction = nullptr;
    QWidget* m_pLastInTabOrder = nullptr;
    bool m_bSettingEdits = false;
    std::chrono::milliseconds m_progressDelay;
    QHBoxLayout* m_pLastResultRow;
    QLabel* m_pLastResult;
};

}  // namespace ostrake
