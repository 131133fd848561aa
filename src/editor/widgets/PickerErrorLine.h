#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace corvane {

// The error line of one folder of the picker's tree: the orange mark, the
// message (selectable) and "Retry". Shown as the index widget of its line.
//
// objectNames: "pickerErrorText" (the message), "pickerRetry" (the button;
// its "path" property names the folder, "" for the remote folder).
class PickerErrorLine final : public QWidget {
    Q_OBJECT

public:
    // indent: the extra left margin of the line (PickerRowDelegate::errorLineIndent).
    PickerErrorLine(const QString &path, const QString &message, int indent, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    void setMessage(const QString &message);

    // The height of such a line in a view of the given width.
    static int preferredHeight(const QString &message, int width, int indent);

Q_SIGNALS:
    void retryClicked(const QString &path);

private:
    QString m_path;
    QLabel *m_text;
    QPushButton *m_retry;
};

} // namespace corvane
