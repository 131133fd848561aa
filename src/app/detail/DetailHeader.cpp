/*
 * Shows a profile's name and account line beside the button that starts or pauses its watching.
 * setProfile() fills the labels and keeps the profile's id, which a click passes to the model. The
 * click handler itself leaves the button alone: its text, symbol and colour follow the model's
 * running state at the next setProfile() call.
 */
#include "app/detail/DetailHeader.h"

#include "engine/AppModel.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "kit/ProminentButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

DetailHeader::DetailHeader(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_name(kit::plainLabel(QString(), kit::TextStyle::profileName, kit::Tone::primary, kit::LabelOption::wraps,
                             this)),
      m_account(kit::plainLabel(QString(), kit::TextStyle::callout, kit::Tone::secondary,
                                kit::LabelOption::selectable, this)),
      m_toggle(new QPushButton(this))
{
    m_name->setObjectName(QStringLiteral("profileNameTitle"));
    m_account->setObjectName(QStringLiteral("accountLine"));
    m_toggle->setObjectName(QStringLiteral("toggleButton"));
    m_toggle->setCursor(Qt::PointingHandCursor);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(7);
    lines->addWidget(kit::plainLabel(QStringLiteral("FOLDER SYNC"), kit::TextStyle::pageCaption, kit::Tone::secondary));
    lines->addWidget(m_name);
    lines->addWidget(m_account);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the lines all the width the button leaves, so a long name wraps beside it.
    row->addLayout(lines, 1);
    row->addWidget(m_toggle, 0, Qt::AlignTop);

    connect(m_toggle, &QPushButton::clicked, this, [this] {
        // The id is null until the first setProfile(), and a click does nothing until then.
        if (!m_id.isNull())
            m_model.toggle(m_id);
    });
}

void DetailHeader::setProfile(const Profile &profile)
{
    m_id = profile.id;
    m_name->setText(kit::oneLine(profile.name));
    m_account->setText(profile.username + QLatin1Char('@') + profile.host);
    const bool running = m_model.running(profile.id);
    const QString text = running ? QStringLiteral("Pause watching") : QStringLiteral("Start watching");
    // The button's text doubles as the record of the state last shown, so symbol and style are set
    // again only when the state changes. The button starts without a text, which makes the first
    // call set them in either state.
    if (m_toggle->text() != text) {
        m_toggle->setText(text);
        kit::setSymbol(m_toggle, running ? kit::Symbol::pauseFill : kit::Symbol::playFill, Qt::white);
        kit::makeProminent(m_toggle, running ? kit::toneColor(QApplication::palette(), kit::Tone::secondary)
                                             : kit::colors::teal);
    }
}

} // namespace corvane
