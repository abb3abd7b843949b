#pragma once

#include "browserhost.h"

// The browser host on Qt WebEngine.
class WebEngineHost final : public BrowserHost
{
public:
    Created create(QWidget *parent) override;
    void navigate(QWidget *view, const QUrl &url) override;
};
