#pragma once

#include "fakeaccountserver.h"
#include "recorders.h"
#include "testenvironment.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class Corvella;

// Every window and card of the program, opened over a private database filled with
// the longest values a subscriber realistically has: four-syllable names, 11-digit
// numbers, the longest kinds, combo items and emoticons. The text-fit test and the
// screenshot program look at the same scenes.
class Showcase
{
public:
    Showcase();
    ~Showcase();
    Showcase(const Showcase &) = delete;
    Showcase &operator=(const Showcase &) = delete;

    // False when the private database or the stand-in account server could not be made.
    bool isReady() const { return m_ready; }

    // Scene names, file-name friendly: "signin", "main-message", "addressbook-picker", ...
    static QStringList scenes();
    // Opens the scene and answers its window, shown and laid out; null for an unknown
    // name. The window lives until the next open() or the showcase's end.
    QWidget *open(const QString &scene);

private:
    bool fill();
    QWidget *keep(QWidget *window);
    Corvella &mainWindow();

    TestEnvironment m_env;
    FakeAccountServer m_account;
    RecordingBoxes m_boxes;
    FixedClock m_clock;
    std::unique_ptr<Corvella> m_main;
    std::unique_ptr<QWidget> m_window;
    bool m_ready = false;
};
