/*
 * Builds the card once in the constructor and refills it on each setProfile call, which takes the
 * profile's status from the model and keeps its id and last upload date. The buttons act through
 * that stored id, so they do nothing until a profile is set. A one-second timer rewrites the
 * last-upload text alone, and it runs only when there is a date to count from. Skipping the server
 * check goes through a question box whose answer arrives later by signal.
 */
#include "app/detail/StatusCard.h"

#include "app/detail/CardFrame.h"
#include "app/detail/RelativeTime.h"
#include "app/detail/StatusLook.h"
#include "app/detail/StatusSymbol.h"
#include "engine/AppModel.h"
#include "kit/Divider.h"
#include "kit/Icons.h"
#include "kit/PlainText.h"
#include "kit/ProminentButton.h"
#include "kit/WarningBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int badgeSide = 43;
constexpr float badgeOpacity = 0.12f;

// The circle behind the status symbol, filled with its colour, faint.
class Badge final : public QWidget {
public:
    explicit Badge(QWidget *parent) : QWidget(parent) { setFixedSize(badgeSide, badgeSide); }

    void setTint(const QColor &tint)
    {
        // setProfile passes the tint on every call, so an unchanged colour must not cost a
        // repaint.
        if (tint == m_tint)
            return;
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = m_tint;
        // Scales the tint's own alpha instead of replacing it: an opaque tint is drawn at 0.12,
        // one at 0.55 at about 0.066.
        fill.setAlphaF(fill.alphaF() * badgeOpacity);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_tint;
};

QLabel *metricValue(const QString &objectName, QWidget *parent)
{
    QLabel *value = kit::plainLabel(QString(), kit::TextStyle::figure, kit::Tone::primary, kit::LabelOption::none,
                                    parent);
    value->setObjectName(objectName);
    return value;
}

// One cell of the metrics row: a caption over its value.
QWidget *metricCell(const QString &caption, QLabel *value, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(
        kit::plainLabel(caption, kit::TextStyle::fieldCaption, kit::Tone::secondary, kit::LabelOption::none, cell));
    // The layout makes the cell the parent of the value, which metricValue first gave to the card.
    stack->addWidget(value);
    return cell;
}

// Counts in plain digits, whatever the locale: no grouping separators.
QString plainCount(qint64 value)
{
    return QString::number(value);
}

} // namespace

// m_badge must stay declared before m_symbol in the header: members are initialised in that order,
// and the symbol takes the badge as its parent. The title, detail, review button and retry row get
// no parent here; they receive one when their layouts join the card's stack.
StatusCard::StatusCard(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_card(new CardFrame(14, this)), m_badge(new Badge(this)),
      m_symbol(new StatusSymbol(m_badge)),
      m_title(kit::plainLabel(QString(), kit::TextStyle::headline, kit::Tone::primary, kit::LabelOption::wraps)),
      m_detail(kit::plainLabel(QString(), kit::TextStyle::callout, kit::Tone::secondary,
                               kit::LabelOption::selectable | kit::LabelOption::wraps)),
      m_review(new QPushButton(QStringLiteral("Review newer server files…"))), m_retryRow(new QWidget),
      m_uploaded(metricValue(QStringLiteral("uploadedValue"), this)),
      m_pending(metricValue(QStringLiteral("pendingValue"), this)),
      m_lastUpload(metricValue(QStringLiteral("lastUploadValue"), this))
{
    setObjectName(QStringLiteral("statusCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto *badgeLayout = new QVBoxLayout(m_badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(m_symbol, 0, Qt::AlignCenter);

    m_title->setObjectName(QStringLiteral("statusTitle"));
    m_detail->setObjectName(QStringLiteral("statusDetail"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    auto *statusLine = new QHBoxLayout;
    statusLine->setSpacing(12);
    statusLine->addWidget(m_badge, 0, Qt::AlignVCenter);
    statusLine->addLayout(texts, 1);
    m_card->stack()->addLayout(statusLine);

    m_review->setObjectName(QStringLiteral("reviewButton"));
    kit::makeProminent(m_review, kit::colors::teal);
    m_card->stack()->addWidget(m_review, 0, Qt::AlignLeft);

    auto *retry = new QPushButton(QStringLiteral("Retry server check"), m_retryRow);
    retry->setObjectName(QStringLiteral("retryCheckButton"));
    auto *skip = new QPushButton(QStringLiteral("Start without checking…"), m_retryRow);
    skip->setObjectName(QStringLiteral("startWithoutCheckButton"));
    auto *retryLayout = new QHBoxLayout(m_retryRow);
    retryLayout->setContentsMargins(0, 0, 0, 0);
    retryLayout->addWidget(retry);
    retryLayout->addWidget(skip);
    // Takes up the spare width, so both buttons keep their own size at the left.
    retryLayout->addStretch(1);
    m_card->stack()->addWidget(m_retryRow);

    m_card->stack()->addWidget(kit::rule());

    auto *metrics = new QHBoxLayout;
    metrics->addWidget(metricCell(QStringLiteral("UPLOADED THIS SESSION"), m_uploaded, this));
    // The two equal stretches share the spare width, which puts the first cell at the left edge
    // and the last at the right.
    metrics->addStretch(1);
    metrics->addWidget(metricCell(QStringLiteral("PENDING"), m_pending, this));
    metrics->addStretch(1);
    metrics->addWidget(metricCell(QStringLiteral("LAST UPLOAD"), m_lastUpload, this));
    m_card->stack()->addLayout(metrics);

    // m_id is read at the click, not captured, so the button acts on the profile the card shows at
    // that moment.
    connect(m_review, &QPushButton::clicked, this, [this] {
        if (!m_id.isNull())
            m_model.openReview(m_id);
    });
    connect(retry, &QPushButton::clicked, this, [this] {
        if (!m_id.isNull())
            m_model.retryCheck(m_id);
    });
    connect(skip, &QPushButton::clicked, this, &StatusCard::confirmSkipCheck);

    // The clock is only set up here; showLastUpload starts it once there is a date and the card is
    // visible.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &StatusCard::showLastUpload);
}

void StatusCard::setProfile(const Profile &profile)
{
    // Stored first, as the button handlers work from this id and not from the profile.
    m_id = profile.id;
    const ProfileStatus status = m_model.status(profile.id);
    const bool running = m_model.running(profile.id);
    m_symbol->setStatus(status, running);
    // The header can name m_badge only as a QWidget, because Badge is local to this file. The cast
    // holds as long as the constructor puts a Badge there.
    static_cast<Badge *>(m_badge)->setTint(StatusLook::of(status, running).badge);
    m_title->setText(status.title);
    m_detail->setText(status.detail);
    m_review->setVisible(m_model.reviews().contains(profile.id));
    m_retryRow->setVisible(m_model.checkFailures().contains(profile.id));
    m_uploaded->setText(plainCount(status.uploaded));
    m_pending->setText(plainCount(status.pending));
    // Must be set before showLastUpload, which reads the date from the member and decides from it
    // whether the clock runs.
    m_lastUploadDate = status.lastUpload;
    showLastUpload();
}

// Runs from setProfile, from showEvent and on each clock tick. A call while the card is hidden
// updates the text but leaves the clock stopped; showEvent then calls again and starts it.
void StatusCard::showLastUpload()
{
    if (!m_lastUploadDate) {
        // A dash does not age, so ticking would be wasted. The clock may still run from a profile
        // shown before.
        m_clock.stop();
        m_lastUpload->setFont(kit::font(kit::TextStyle::noLastUpload));
        m_lastUpload->setText(QStringLiteral("—"));
        return;
    }
    // The relative time counts on while it is seen.
    if (!m_clock.isActive() && isVisible())
        m_clock.start();
    // Set on every call, since the branch above may have left the font of the dash.
    m_lastUpload->setFont(kit::font(kit::TextStyle::lastUpload));
    // Worked out afresh from the current time, not counted up per tick, so a late or missed tick
    // leaves no lasting error.
    m_lastUpload->setText(relativeTime(*m_lastUploadDate, QDateTime::currentDateTimeUtc()));
}

void StatusCard::showEvent(QShowEvent *event)
{
    // The widget already counts as visible when this event arrives, so showLastUpload can start
    // the clock. It also replaces text that went stale while the card was hidden.
    QWidget::showEvent(event);
    showLastUpload();
}

void StatusCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_clock.stop();
}

void StatusCard::confirmSkipCheck()
{
    // One question at a time: while a box exists, a further click does nothing. The QPointer turns
    // null by itself when the box is deleted, which allows the next question.
    if (m_confirmation || m_id.isNull())
        return;
    QMessageBox *box = kit::warningBox(QStringLiteral("skipCheckConfirmation"), window());
    // The box deletes itself once closed, so nothing here has to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(QStringLiteral("Start without comparing server files?"));
    box->setInformativeText(QStringLiteral("Queued local edits may overwrite newer server files. Use this only if "
                                           "you want to proceed without a successful comparison."));
    QPushButton *start = box->addButton(QStringLiteral("Start without checking"), QMessageBox::AcceptRole);
    start->setObjectName(QStringLiteral("startWithoutCheckingButton"));
    box->addButton(QMessageBox::Cancel);
    // Return picks Cancel, so the check is not skipped by a stray key press.
    box->setDefaultButton(QMessageBox::Cancel);
    // The box does not block the model, and setProfile may give the card another profile while it
    // is open. The answer must go to the profile that was asked about, hence the copy.
    const QUuid id = m_id;
    // Also runs for Cancel and Escape; the comparison lets just the start button through. With the
    // card as context, no call comes after the card is destroyed.
    connect(box, &QMessageBox::finished, this, [this, box, start, id] {
        if (box->clickedButton() == start)
            m_model.startWithoutCheck(id);
    });
    m_confirmation = box;
    // Returns at once, unlike exec, so the box must be stored and connected before this call.
    box->open();
}

} // namespace corvane
