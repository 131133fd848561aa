/*
 * Holds the form's lines as one table and converts the port between its number and its text. The
 * session reads a row's kind to pick the value, its member pointer to reach the draft's text, and
 * its flag to know whether an edit drops the selections.
 */
#include "editor/FormFields.h"

#include <QLocale>

#include <algorithm>

namespace corvane::editor {

const QList<FormField> &formFields()
{
    using enum FormSection;
    using enum FieldKind;
    static const QList<FormField> fields = {
        {connection, text, "editorName", QStringLiteral("Profile name"), QStringLiteral("My website"), &Profile::name},
        {connection, text, "editorHost", QStringLiteral("Server"), QStringLiteral("ftp.example.com"), &Profile::host,
         true},
        {connection, protocol, "editorProtocol", QStringLiteral("Protocol"), QString(), nullptr, true},
        {connection, port, "editorPort", QStringLiteral("Port"), QString(), nullptr, true},
        {connection, text, "editorUsername", QStringLiteral("Username"), QString(), &Profile::username, true},
        {connection, password, "editorPassword", QStringLiteral("Password"), QString()},
        {folders, text, "editorRemoteFolder", QStringLiteral("Remote folder"), QStringLiteral("/public_html"),
         &Profile::remoteFolder, true},
        {folders, folder, "editorLocalFolder", QStringLiteral("Local folder"), QStringLiteral("Choose a folder…"),
         &Profile::localFolder},
    };
    return fields;
}

const FormField &formField(FieldKind kind)
{
    const QList<FormField> &fields = formFields();
    // Dereferenced without a check, so a kind asked for must have a row; a kind with several rows,
    // such as text, gives the first.
    return *std::find_if(fields.begin(), fields.end(), [kind](const FormField &field) { return field.kind == kind; });
}

QString portText(int64_t port)
{
    QLocale locale;
    // Without this, a locale that groups digits could show 2121 as 2,121.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(qlonglong(port));
}

int64_t portValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong value = QLocale().toLongLong(trimmed, &ok);
    if (ok)
        return value;
    // Plain digits are tried second, for locales with digits of their own. The range is not
    // checked here: 70000 comes back as 70000.
    const qlonglong plain = QLocale::c().toLongLong(trimmed, &ok);
    return ok ? plain : 0;
}

} // namespace corvane::editor
