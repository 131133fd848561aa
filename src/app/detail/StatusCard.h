#pragma once

#include "model/Profile.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace corvane {

class AppModel;
class CardFrame;
class StatusSymbol;

// The status card of the detail pane: the status symbol on its tinted
// circle with the status title and detail, "Review newer server files…"
// while a review is pending, "Retry server check" and "Start without
// checking…" while a check failure is recorded, and the metrics row.
// "Start without checking…" asks first ("skipCheckConfirmation").
//
// objectNames: "statusCard", "statusSymbol", "statusTitle", "statusDetail",
// "reviewButton", "retryCheckButton", "startWithoutCheckButton",
// "uploadedValue", "pendingValue", "lastUploadValue",
// "skipCheckConfirmation" (its button "startWithoutCheckingButton").
class StatusCard final : public QWidget {
    Q_OBJECT

public:
    explicit StatusCard(AppModel &model, QWidget *parent = nullptr);

    void setProfile(const Profile &profile);

    // The skip-check confirmation while it is shown.
    QMessageBox *confirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void confirmSkipCheck();
    void showLastUpload();

    AppModel &m_model;
    QUuid m_id;
    CardFrame *m_card;
    QWidget *m_badge;
    StatusSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_detail;
    QPushButton *m_review;
    QWidget *m_retryRow;
    QLabel *m_uploaded;
    QLabel *m_pending;
    QLabel *m_lastUpload;
    std::optional<QDateTime> m_lastUploadDate;
    QTimer m_clock;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace corvane
