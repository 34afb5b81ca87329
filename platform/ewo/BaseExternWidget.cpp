/*
 * Supplies what a widget plug-in inherits when it overrides nothing: empty event and method lists,
 * no declared argument types, and a method call that ends in an error text. Only the event lookup
 * does real work: it parses the declaration texts from the virtual signalList(), so a plug-in that
 * overrides just that list also gets its argument types answered.
 */
#include "BaseExternWidget.h"

#include <QRegularExpression>
#include <QWidget>

BaseExternWidget::BaseExternWidget(QWidget *parent) : QObject(parent) {}

BaseExternWidget::~BaseExternWidget() = default;

QStringList BaseExternWidget::signalList() const
{
    return QStringList();
}

namespace
{
// Blanks and '&' are stripped before comparing, so "string &" gives QString. A dyn_ type becomes a
// variant list whatever its elements are. Matching is exact and case-sensitive, and a word not
// listed gives UnknownType rather than an error.
ExternType typeOfDeclaration(QString type)
{
    type = type.trimmed();
    type.remove(QLatin1Char('&'));
    type = type.trimmed();
    if (type.startsWith(QLatin1String("dyn_")))
        return ExternType(QMetaType::QVariantList);
    if (type == QLatin1String("int") || type == QLatin1String("char"))
        return ExternType(QMetaType::Int);
    if (type == QLatin1String("uint"))
        return ExternType(QMetaType::UInt);
    if (type == QLatin1String("float") || type == QLatin1String("double"))
        return ExternType(QMetaType::Double);
    if (type == QLatin1String("bool"))
        return ExternType(QMetaType::Bool);
    if (type == QLatin1String("time"))
        return ExternType(QMetaType::QDateTime);
    if (type == QLatin1String("color"))
        return ExternType(QMetaType::QColor);
    if (type == QLatin1String("string"))
        return ExternType(QMetaType::QString);
    return ExternType(QMetaType::UnknownType);
}
} // namespace

bool BaseExternWidget::signalInterface(const QString &name, QList<ExternType> &argumentTypes) const
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*(\\w+)\\s*\\((.*)\\)\\s*$"));
    const QStringList signals_ = signalList();
    for (const QString &text : signals_) {
        const QRegularExpressionMatch m = declaration.match(text);
        if (!m.hasMatch() || m.captured(1) != name)
            continue;
        QList<ExternType> types;
        const QString arguments = m.captured(2).trimmed();
        // Splitting an empty text still yields one empty entry, so "clicked()" must skip the loop
        // to end up with no arguments.
        if (!arguments.isEmpty()) {
            for (const QString &argument : arguments.split(QLatin1Char(','))) {
                // "int button": the type is everything before the argument name.
                QString type = argument.trimmed();
                // For "int button" the last separator is at 3, which leaves "int "; for "string
                // &text" it is the '&' at 7, which leaves "string &". A lone "int" has no
                // separator (-1) and is taken whole.
                const int space = type.lastIndexOf(QRegularExpression(QStringLiteral("[\\s&]")));
                if (space > 0)
                    type = type.left(space + 1);
                types.append(typeOfDeclaration(type));
            }
        }
        argumentTypes = types;
        return true;
    }
    return false;
}

QStringList BaseExternWidget::methodList() const
{
    return QStringList();
}

bool BaseExternWidget::methodInterface(const QString &, ExternType &, QList<ExternType> &) const
{
    return false;
}

bool BaseExternWidget::hasNumArgs(const QString &name, const QList<QVariant> &values, int count,
                                  QString &error) const
{
    if (values.count() == count)
        return true;
    error = QStringLiteral("%1(): wrong number of arguments, %2 given, %3 expected")
                .arg(name, QString::number(values.count()), QString::number(count));
    return false;
}

QVariant BaseExternWidget::invokeMethod(const QString &name, QList<QVariant> &, QString &error)
{
    error = QStringLiteral("%1(): no such method").arg(name);
    return QVariant();
}
