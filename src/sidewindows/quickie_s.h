#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

class Corvella;

// The top-up dialog: the service's top-up page in a hosted browser. The purchase
// happens between the page and the web server; closing the dialog reads the
// balance again into both balance fields of the main window.
class QuickIE_s : public QDialog
{
    Q_OBJECT

public:
    // Builds the dialog and opens the page. When no browser can be created it
    // offers to update the web browser instead, and hasBrowser() is false.
    QuickIE_s();

    bool hasBrowser() const { return m_browser != nullptr; }
    QWidget *browser() const { return m_browser; }
    void setParent_(Corvella *window);

    // Placed at 500,120 at every show.
    void setVisible(bool visible) override;

    // The top-up page of the signed-in user; the ID is percent-encoded.
    static QUrl pageUrl();
    // The buttons' road: a new dialog for the main window, shown modally until closed.
    static void open(Corvella &window);

public slots:
    void windowClosed();

private:
    void offerUpdate(const QString &reason);

    QWidget *m_browser = nullptr;
    QPointer<Corvella> m_window;
};
