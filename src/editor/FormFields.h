#pragma once

#include "model/Profile.h"

#include <QList>
#include <QString>

// The lines of the profile editor's "Connection" and "Folders" sections:
// what each shows and how the draft takes what is typed into it. The
// dialog builds its lines from this table and the session applies their
// edits by it, so a new field of the form is one row here.
namespace corvane::editor {

enum class FormSection { connection, folders };

// What a line holds.
enum class FieldKind {
    text,     // a text of the draft
    folder,   // a text of the draft, beside a button that chooses a folder
    protocol, // the menu of transfer protocols (the draft's transport)
    port,     // the draft's port as digits in the user's locale
    password, // the password, which is no part of the draft
};

struct FormField {
    FormSection section;
    FieldKind kind;
    const char *objectName;
    QString label;
    QString prompt;
    // The draft's text that a text or folder line edits.
    QString Profile::*member = nullptr;
    // A new value drops both selections of the draft: the fields that say
    // which server folder the selections are of.
    bool clearsSelections = false;
};

// Every line, in its order on the form.
const QList<FormField> &formFields();
// The line of that kind; the table holds one protocol, port and password line.
const FormField &formField(FieldKind kind);

// The port as its line shows it: digits of the user's locale, no grouping.
QString portText(int64_t port);
// The port that a line's text stands for: digits of the user's locale or
// plain ones; 0, which validation refuses, for an empty or unreadable text.
int64_t portValue(const QString &text);

} // namespace corvane::editor
