#pragma once

#include "kit/TextStyle.h"

#include <QLabel>

namespace corvane::kit {

// A plain-text label of one line for a name: the name as oneLine() shows
// it, cut at the end with "…" when the label is narrower, and then the
// whole name in its tooltip. It takes whatever width its layout gives it.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // The name as given; text() is what is shown of it.
    const QString &fullText() const { return m_fullText; }
    void setFullText(const QString &text);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showFitted();

    QString m_fullText;
};

} // namespace corvane::kit
