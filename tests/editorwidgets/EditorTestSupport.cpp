#include "EditorTestSupport.h"

#include "editor/widgets/PickerListModel.h"
#include "editor/widgets/PickerRowDelegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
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
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

int runningCurls()
{
    int count = 0;
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QStringLiteral("/proc/") + pid + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.readAll());
        if (text.contains(QStringLiteral("Name:\tcurl\n")) && text.contains(QStringLiteral("\nPPid:\t") + self + '\n'))
            ++count;
    }
    return count;
}

namespace {

QRect rowRect(QListView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    return view->visualRect(index);
}

} // namespace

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
