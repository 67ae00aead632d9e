#include "ModalDialogs.h"

#include <QApplication>
#include <QTimer>

QObject *WhenModal(const std::function<bool(QWidget *modal)> &act) {
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped first: `act` may open a dialog of its own and wait.
        timer->stop();
        if (act(modal))
            timer->deleteLater();
        else
            timer->start();
    });
    timer->start();
    return timer;
}
