// CPropertyPageBase: what the five tool pages share: field rows kept in step with their edit
// fields, the enable rule re-evaluated on every edit, the pickers and the output-file prompt,
// and running an operation with the page's user interaction.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "platform/UserInteraction.h"

class QGridLayout;
class QGroupBox;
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

    // The folder picker: true with the folder written into folder; false with it unchanged.
    bool ChooseFolder(std::string& folder);
    // The output-file prompt: the chosen full path, or "" when cancelled.
    std::string ChooseOutputFile(const std::string& defaultName);

protected:
    // Adds a row (right-aligned label, edit field, "Browse" button) bound to field, under the
    // rows added before. objectName names the edit field; the button is "browse" + the same
    // name with its first letter in upper case, unless browseName is given.
    QPushButton* AddFieldRow(const QString& label, const QString& objectName, std::string& field,
                             const QString& browseName = QString());
    // Adds the action button under the rows; it starts disabled.
    QPushButton* AddActionButton(const QString& caption, const QString& objectName);

    // true: copies every edit field into its field; false: copies the fields into the edits
    // and re-applies the enable rule.
    void UpdateData(bool saveAndValidate);
    // Applies the page's enable rule to its action button.
    virtual void UpdateDialogControls() = 0;

    // Runs operation with the window's user interaction (busy cursor, progress dialog, message
    // boxes) and returns its status.
    OperationStatus RunOperation(
        const std::function<OperationStatus(CUserInteraction&)>& operation);

    void OnBrowseFolder(std::string& folder);

private:
    void OnTextChanged();

    struct CFieldRow {
        QLineEdit* pEdit;
        std::string* pField;
    };

    CPageDialogs& m_dialogs;
    QString m_caption;
    QGroupBox* m_pGroup;
    QGridLayout* m_pRows;
    std::vector<CFieldRow> m_rows;
    QWidget* m_pLastInTabOrder = nullptr;
    bool m_bSettingEdits = false;
};

}  // namespace ostrake
