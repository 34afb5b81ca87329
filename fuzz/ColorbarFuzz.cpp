// The colour-scale widget plug-in, loaded as a panel loads it and driven by
// a script of its methods, Qt properties, sizes and mouse clicks, painted
// offscreen at the end (and wherever the script says so). One command a line:
//
//   call NAME ARG...     a method through the host, as a panel calls it
//   set NAME VALUE       a Qt property of the widget; get NAME reads one
//   size W H             resize (each side limited to 0..1000 here)
//   press B X Y          a mouse press with button B (1 left, 2 right, 4 middle);
//   dblclick B X Y       a double click
//   paint                render into an image
//
// Values: i:N int, d:X double, b:0|1 bool, c:TEXT colour (as a colour text of
// the platform), s:TEXT string, l: empty list, n: no value; any other token
// is a double when it reads as one, else a string.
#include "FuzzSupport.h"

#include <BaseExternWidget.h>
#include <ExternWidgetHost.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace
{
ExternWidgetHost *host = nullptr;

QVariant toVariant(const QString &token)
{
    const QString rest = token.mid(2);
    if (token.startsWith(QLatin1String("i:")))
        return QVariant(rest.toInt());
    if (token.startsWith(QLatin1String("d:")))
        return QVariant(rest.toDouble());
    if (token.startsWith(QLatin1String("b:")))
        return QVariant(rest.toInt() != 0);
    if (token.startsWith(QLatin1String("c:")))
        return QVariant(ExternWidgetHost::colorFromText(rest));
    if (token.startsWith(QLatin1String("s:")))
        return QVariant(rest);
    if (token.startsWith(QLatin1String("l:")))
        return QVariant(QVariantList());
    if (token.startsWith(QLatin1String("n:")))
        return QVariant();
    bool ok = false;
    const double d = token.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(token);
}

void paint(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    widget->render(&image);
}

void click(QWidget *widget, QEvent::Type type, const QStringList &args)
{
    if (args.size() != 4)
        return;
    const auto button = Qt::MouseButton(args[1].toInt() & Qt::MouseButtonMask);
    const QPoint at(args[2].toInt(), args[3].toInt());
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void runCommand(BaseExternWidget *ewo, QWidget *widget, const QStringList &args)
{
    const QString &command = args.first();
    if (command == QLatin1String("call") && args.size() >= 2) {
        QList<QVariant> values;
        for (int i = 2; i < args.size(); ++i)
            values.append(toVariant(args[i]));
        QString error;
        ExternWidgetHost::resultToText(ExternWidgetHost::callMethod(ewo, args[1], values, error));
    } else if (command == QLatin1String("set") && args.size() == 3) {
        widget->setProperty(args[1].toLatin1().constData(), toVariant(args[2]));
    } else if (command == QLatin1String("get") && args.size() == 2) {
        widget->property(args[1].toLatin1().constData()).toString();
    } else if (command == QLatin1String("size") && args.size() == 3) {
        widget->resize(qBound(0, args[1].toInt(), 1000), qBound(0, args[2].toInt(), 1000));
    } else if (command == QLatin1String("press")) {
        click(widget, QEvent::MouseButtonPress, args);
    } else if (command == QLatin1String("dblclick")) {
        click(widget, QEvent::MouseButtonDblClick, args);
    } else if (command == QLatin1String("paint")) {
        paint(widget);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ZoltFuzz::startApplication(argc, argv);
    host = new ExternWidgetHost; // the plug-in stays loaded, as the host intends
    QString error;
    if (!host->load(QStringLiteral("ZoltValueColorConverter"), error))
        ZoltFuzz::fail(error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    std::unique_ptr<BaseExternWidget> ewo(host->create(nullptr, error));
    if (!ewo)
        ZoltFuzz::fail(error);
    QWidget *widget = ewo->widget();
    widget->resize(200, 40);
    const QString script = QString::fromUtf8(ZoltFuzz::bytes(data, size));
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const QStringList args = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!args.isEmpty())
            runCommand(ewo.get(), widget, args);
    }
    paint(widget);
    return 0;
}
