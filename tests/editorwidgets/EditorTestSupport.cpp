/*
 * Helpers for widget tests that need a file server fixture, the number of child curl processes,
 * real mouse clicks on picker rows, or proof that a text is not rendered as markup. The click
 * helpers ask the delegate for the rectangle it gives a button at the row's depth, so they follow
 * its layout. The markup search compares each text with what Qt would show of it, using shownAs()
 * for both formats.
 */
#include "EditorTestSupport.h"

#include "editor/widgets/PickerListModel.h"
#include "editor/widgets/PickerRowDelegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QTextDocument>
#include <QTest>

#include <cstdlib>
#include <unistd.h>

namespace corvane::testing {

QString serverSite()
{
    return environment("FTP_FIXTURE_SITE");
}

QString fixturePassword()
{
    return environment("FTP_FIXTURE_PASSWORD");
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Creates missing parent folders first, so a test can write a nested path in one call.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too; qFatal then ends the whole test program.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

int runningCurls()
{
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QStringLiteral("/proc/") + pid + QStringLiteral("/status"));
        // A process can end between the listing and this open, and /proc also holds folders that
        // are no process; both are skipped.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.readAll());
        // The line breaks on both sides keep the match exact: with pid 12, a parent 123 does not
        // count. "Name:" is the first line of the file, so nothing precedes it.
        if (text.contains(QStringLiteral("Name:\tcurl\n")) && text.contains(QStringLiteral("\nPPid:\t") + self + '\n'))
            ++count;
    }
    return count;
}

namespace {

QString placeName(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className()) + QLatin1Char('/') + object->objectName();
}

QRect rowRect(QListView *view, const QModelIndex &index)
{
    // The rectangle is in viewport coordinates and depends on the scroll position, so scrolling
    // comes first.
    view->scrollTo(index);
    return view->visualRect(index);
}

} // namespace

QString shownAs(const QString &text, Qt::TextFormat format)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QStringList richTextPlaces(const QWidget *window, const QString &text)
{
    QStringList places;
    // Tooltips, status tips and "What's this" texts are Qt::AutoText.
    const auto check = [&](const QString &shown, Qt::TextFormat format, const QString &place) {
        // Reports a place only if the raw text holds the string and the rendered one has lost it.
        if (shown.contains(text) && !shownAs(shown, format).contains(text))
            places.append(place);
    };
    // findChildren() leaves out the window itself, so it starts the list.
    QList<const QWidget *> widgets{window};
    for (const QWidget *widget : window->findChildren<QWidget *>())
        widgets.append(widget);
    for (const QWidget *widget : widgets) {
        const QString name = placeName(widget);
        check(widget->toolTip(), Qt::AutoText, name + QStringLiteral(" tooltip"));
        check(widget->statusTip(), Qt::AutoText, name + QStringLiteral(" status tip"));
        check(widget->whatsThis(), Qt::AutoText, name + QStringLiteral(" what's this"));
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            check(label->text(), label->textFormat(), name + QStringLiteral(" text"));
        const auto *view = qobject_cast<const QAbstractItemView *>(widget);
        if (!view || !view->model())
            continue;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            for (const int role : {int(Qt::ToolTipRole), int(Qt::StatusTipRole), int(Qt::WhatsThisRole)})
                check(index.data(role).toString(), Qt::AutoText,
                      name + QStringLiteral(" row %1 role %2").arg(row).arg(role));
        }
    }
    return places;
}

void clickCheckBox(QListView *view, const QModelIndex &index)
{
    const QRect box = PickerRowDelegate::checkBoxRect(rowRect(view, index),
                                                      index.data(PickerListModel::DepthRole).toInt());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

void clickDisclosure(QListView *view, const QModelIndex &index)
{
    const QRect button = PickerRowDelegate::disclosureRect(rowRect(view, index),
                                                           index.data(PickerListModel::DepthRole).toInt());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
}

} // namespace corvane::testing
