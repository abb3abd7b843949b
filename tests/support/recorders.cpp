#include "recorders.h"

void RecordingBoxes::show(QWidget *, const QString &caption, const QString &text, Icon icon, bool beep)
{
    boxes << Box{caption, text, icon, beep};
    if (onShow) {
        onShow(boxes.last());
    }
}

bool RecordingBoxes::ask(QWidget *, const QString &caption, const QString &text)
{
    questions << caption + QLatin1Char('|') + text;
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

QStringList RecordingBoxes::texts() const
{
    QStringList result;
    for (const Box &box : boxes) {
        result << box.text;
    }
    return result;
}

void RecordingBoxes::clear()
{
    boxes.clear();
    questions.clear();
}

bool RecordingLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    started << (QStringList{program} + arguments);
    return succeed;
}

bool RecordingLauncher::openUrl(const QUrl &url)
{
    urls << url;
    return succeed;
}
