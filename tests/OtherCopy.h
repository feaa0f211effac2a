#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <memory>

// Another copy of the program that has a project open, holding the
// project's socket on a thread of its own, so that the test's own thread
// can ask it and wait: it takes one request and gives the answer, or
// closes without one when the answer is empty, and keeps its socket until
// it goes.
class OtherCopy final
{
public:
    OtherCopy(const QString &socketName, const QByteArray &answer)
    {
        m_thread.reset(QThread::create([this, socketName, answer] {
            QLocalServer server;
            m_listening = server.listen(socketName);
            m_ready.release();
            if (m_listening && server.waitForNewConnection(Patience)) {
                QLocalSocket *asker = server.nextPendingConnection();
                while (!asker->canReadLine() && asker->waitForReadyRead(Patience)) {
                }
                m_request = asker->readLine();
                if (answer.isEmpty()) {
                    asker->abort();
                } else {
                    asker->write(answer);
                    asker->waitForBytesWritten(Patience);
                    asker->disconnectFromServer();
                }
            }
            m_answered.release();
            m_release.acquire();
        }));
        m_thread->start();
        m_ready.acquire();
    }
    ~OtherCopy()
    {
        m_release.release();
        m_thread->wait();
    }
    OtherCopy(const OtherCopy &) = delete;
    OtherCopy &operator=(const OtherCopy &) = delete;

    bool listening() const { return m_listening; }
    // The request it was sent, once it has answered; empty when nobody asked.
    QByteArray request()
    {
        m_answered.acquire();
        m_answered.release();
        return m_request;
    }

private:
    static constexpr int Patience = 10000;

    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    QSemaphore m_answered;
    QSemaphore m_release;
    bool m_listening = false;
    QByteArray m_request;
};
