#include "contactimport.h"

#include "contactfile.h"
#include "contactwriters.h"
#include "seams.h"
#include "trace.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::unique_ptr<QIODevice> openFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    file->open(QIODevice::ReadOnly);
    return file;
}

} // namespace

ContactImport::Result ContactImport::run(const QString &path, QWidget *parent)
{
    // A named pipe would hold the window on open until someone writes to it, and the
    // count would use its lines up; a device may never end. Only stat is asked, so
    // nothing is opened. A link to a regular file is a regular file here.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        Trace::error(QStringLiteral("주소록 파일을 열 수 없습니다: 일반 파일이 아닙니다"));
        return {Outcome::Unreadable, 0};
    }
    const std::unique_ptr<QIODevice> opened = m_opener ? m_opener(path) : openFile(path);
    QIODevice &file = *opened;
    if (!file.isOpen()) {
        Trace::error(QStringLiteral("주소록 파일을 열 수 없습니다: ") + file.errorString());
        return {Outcome::Unreadable, 0};
    }
    const qint64 bytes = file.isSequential() ? 0 : file.size();
    // A first pass only counts the lines, for the progress: it keeps none of them. A
    // read that fails in it fails again in the second pass, which keeps the lines
    // before it; only a file without a line before the failure is unreadable.
    qsizetype total = 0;
    {
        ContactFile::Reader counter(file);
        if (m_progress) {
            counter.setOnStep([this, bytes](qint64 read) { m_progress({true, 0, 0, read, bytes}); });
        }
        while (counter.skip()) {
            ++total;
        }
        if (counter.failed() && total == 0) {
            Trace::error(QStringLiteral("주소록 파일을 읽을 수 없습니다: ") + counter.errorString());
            return {Outcome::Unreadable, 0};
        }
        if (counter.failed()) {
            Trace::line(QStringLiteral("주소록 파일의 %1번째 줄 뒤를 읽지 못했습니다: %2")
                            .arg(total)
                            .arg(counter.errorString()));
        }
        if (!file.seek(0)) {
            Trace::error(QStringLiteral("주소록 파일을 읽을 수 없습니다: ") + file.errorString());
            return {Outcome::Unreadable, 0};
        }
    }

    ContactFile::Reader reader(file);
    ContactWriters writers(m_db);
    int count = 0;
    int skipped = 0;
    qsizetype i = 0;
    if (m_progress) {
        // A read that failed only in the count leaves more lines than it found.
        reader.setOnStep([this, bytes, &i, total](qint64 read) {
            m_progress({false, i, std::max(total, i), read, bytes});
        });
    }
    for (;; ++i) {
        const std::optional<ContactFile::Line> line = reader.next();
        if (!line) {
            break;
        }
        QString why = line->why;
        std::optional<ContactLine> contact;
        if (line->text) {
            contact = ContactFile::parse(*line->text, &why);
        }
        // A field that makes one of the line's requests longer than a frame would stop
        // the whole import as if the server were down, though it was never asked.
        if (contact && !ContactWriters::sendable(contact->phone, contact->name, contact->email, contact->group)) {
            contact.reset();
            why = QStringLiteral("요청 하나에 담을 수 없는 길이");
        }
        if (!contact) {
            // Line numbers only: the line itself is the subscriber's address book.
            Trace::line(QStringLiteral("주소록 %1번째 줄 건너뜀: %2").arg(i + 1).arg(why));
            if (!line->text || !line->text->trimmed().isEmpty()) {
                ++skipped;
            }
            continue;
        }
        const auto &[phone, name, group, email] = *contact;
        const QString customer = writers.insert_cust_mst(phone, name, email, group);
        if (writers.offline()) {
            return {Outcome::Offline, count, skipped};
        }
        const QString membership = writers.insert_cust_grp_lst(phone, name, email, group);
        if (writers.offline()) {
            return {Outcome::Offline, count, skipped};
        }
        if (customer == QLatin1String("s") && membership == QLatin1String("s")) {
            ++count;
        } else if (customer == QLatin1String("f") && membership == QLatin1String("f")) {
            const QString question = QStringLiteral("이미 등록된[ ") + name + QLatin1Char(',') + phone +
                                     QLatin1Char(',') + group + QLatin1Char(',') + email +
                                     QStringLiteral("]가 있습니다. 덮어쓰시겠습니까?");
            if (!MessageBoxes::instance().ask(parent, QStringLiteral("알림"), question)) {
                continue;
            }
            const QString customerUpdate = writers.update_cust_mst(phone, name, email, group);
            if (writers.offline()) {
                return {Outcome::Offline, count, skipped};
            }
            const QString membershipUpdate = writers.update_cust_grp_lst(phone, name, email, group);
            if (writers.offline()) {
                return {Outcome::Offline, count, skipped};
            }
            Trace::line(QStringLiteral("중복 고객 등록 ok!! ----->") + customerUpdate + QStringLiteral("  ") +
                        membershipUpdate);
            if (customerUpdate == QLatin1String("s") && membershipUpdate == QLatin1String("s")) {
                ++count;
            }
        }
    }
    if (reader.failed()) {
        Trace::error(QStringLiteral("주소록 파일을 읽을 수 없습니다: ") + reader.errorString());
        // Before the first line it is a file that cannot be read; after it, the lines
        // before are in the store and must be shown.
        return {i == 0 ? Outcome::Unreadable : Outcome::CutShort, count, skipped};
    }
    return {Outcome::Completed, count, skipped};
}
