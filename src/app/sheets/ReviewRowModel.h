#pragma once

#include "engine/AppModel.h"
#include "transport/RemoteChange.h"

#include <QAbstractListModel>
#include <QList>

namespace corvane {

// The rows of the review sheet: one per newer server file, in the review's
// order, each with its tick. The ticks are the sheet's own state until a
// button hands them to the application model.
class ReviewRowModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        pathRole = Qt::UserRole + 1, // the path as stored
        localDateRole,               // "Local: " and the local modification time
        serverDateRole,              // "Server: " and the server's date
        bothChangedRole,             // bool: also changed locally since the last sync
    };
    // Qt::AccessibleDescriptionRole holds the lines below the path as text:
    // the two dates and, for a file also changed locally, bothChangedText.
    static const QString bothChangedText;

    explicit ReviewRowModel(QObject *parent = nullptr);

    // Shows a review. A review of the same profile that replaces the one
    // shown keeps the ticks of the paths it still offers and leaves the
    // paths it newly offers unticked; a path that is no longer offered is
    // never handed to the model. Returns false when the review is the one
    // shown.
    bool setReview(const RemoteReview &review);
    const RemoteReview &review() const { return m_review; }

    const AppModel::Paths &ticked() const { return m_ticked; }
    void tickAll();
    void tickNone();
    void setTicked(int row, bool ticked);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void tickedChanged();

private:
    void announceTicks();

    RemoteReview m_review;
    AppModel::Paths m_ticked;
    bool m_initialized = false;
};

} // namespace corvane
