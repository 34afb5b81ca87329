#pragma once
// What a synoptic line needs from its instance, handed over as one value when
// the line is made: the geometry parameters (pixels), the font and its
// metrics, and the widget choice.
#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>

#include <memory>

struct SynGeometry {
    int marginLeft = 0;
    int marginTop = 0;
    int marginLineText = 0;
    int interLineSpace = 0;
    int pipeLineWidth = 0;
    int minPassiveWidth = 0;
    int passiveElementHeight = 0;
    int minSpacing = 0;
    int commonActiveOffset = 0;
    // Prefer alternative widgets (Eqp::getWidget).
    bool alternativeWidget = false;
    QFont font;
    // The font as the panel file describes it (SynFont::panelText).
    QString panelFont;
    // The instance's metrics of font, shared; null without a GUI application.
    std::shared_ptr<const QFontMetrics> metrics;

    // Height of a line of text in Qt 5's terms, used under Qt 6 (see Synoptic::geometry).
    int lineHeight = 0;

    // Single-line size of a text in the font, (0, 0) without metrics.
    QSize textSize(const QString &text) const
    {
        if (!metrics)
            return QSize(0, 0);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        return metrics->size(Qt::TextSingleLine, text);
#else
        return QSize(metrics->size(Qt::TextSingleLine, text).width(), lineHeight);
#endif
    }
};
