/*
 * Builds the Chinese wording of summonses, notices and text messages as literals around the
 * caller's values. The functions keep no state and check no argument; only message() reaches
 * outside, for the link of the delivery site.
 */
#include "CourtDocumentTexts.h"

#include "common/CourtDeliverySite.h"

QStringList CourtDocumentTexts::summons(const QString &caseNumber, const QDate &date)
{
    // QDate(2025, 3, 7) gives "2025年3月7日 14：30": month and day get no leading zero, and the time
    // is fixed.
    return {
        QStringLiteral("北京市朝阳区人民法院"),
        QStringLiteral("传　票"),
        QStringLiteral("案号：") + caseNumber,
        QStringLiteral("案由：民间借贷纠纷"),
        QStringLiteral("被传唤人：张三"),
        QStringLiteral("传唤事由：开庭"),
        QStringLiteral("应到时间：%1年%2月%3日 14：30").arg(date.year()).arg(date.month()).arg(date.day()),
        QStringLiteral("应到处所：第一法庭"),
        QStringLiteral("承办法官：李明"),
        QStringLiteral("书记员：王芳"),
    };
}

QStringList CourtDocumentTexts::notice(const QString &caseNumber, const QString &title, const QString &parties)
{
    return {
        QStringLiteral("北京市朝阳区人民法院"),
        title,
        caseNumber,
        parties + QStringLiteral("民间借贷纠纷一案，现将相关文书送达。"),
    };
}

QString CourtDocumentTexts::message(const QString &caseNumber, const QString &party, const QString &delivery)
{
    return QStringLiteral("【北京市朝阳区人民法院】") + caseNumber + party + QStringLiteral("：请查收送达文书 ")
           + CourtDeliverySite::deliveryLink(delivery);
}
