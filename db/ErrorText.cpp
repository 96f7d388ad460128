/*
 * Turns a failed action's exception into the user's message and a detail. DescribeError dispatches
 * on the dynamic type: a refusal passes its own text and detail through, and a lost connection
 * gets a sentence by its kind. Any other database error shows the server's closed-month sentence
 * as is, or gets a sentence from its SQL state through ForState. Lost connections and state-mapped
 * errors keep the server's text as the detail; any other exception shows its what() text alone.
 */
#include "db/ErrorText.h"
#include "db/DbError.h"

namespace db {

namespace {
// Checks the SQL state in a fixed order and falls back to a general sentence, so a state not
// listed still gives the user a Russian text.
QString ForState(const DbError& e) {
    const QString st = e.sqlState();
    const QString text = e.serverText();
    // Lock not available and object in use: the statement failed before changing anything, so the
    // advice is to retry.
    if (st == QLatin1String("55P03") || st == QLatin1String("55006"))
        return QStringLiteral("Запись занята другим пользователем, повторите. Ничего не изменено.");
    // 57014 is a cancelled query both for a user's cancel and for a statement timeout; only the
    // message tells them apart, so this narrower test must come before the next one.
    if (st == QLatin1String("57014") && e.message().contains(QLatin1String("user request")))
        return QStringLiteral("Действие отменено, ничего не изменено.");
    if (st == QLatin1String("57014"))
        return QStringLiteral("Сервер базы данных не ответил вовремя, действие отменено и ничего не изменено. "
                              "Повторите его позже.");
    if (st == QLatin1String("40P01") || st == QLatin1String("40001"))
        return QStringLiteral("Действие совпало с изменениями другого пользователя и отменено, ничего не изменено. "
                              "Повторите его.");
    if (st == QLatin1String("23505"))
        return QStringLiteral("Такая запись уже есть в базе данных, возможно её только что завёл другой пользователь. "
                              "Обновите список и проверьте данные.");
    // A foreign key violation goes two ways: the server's "still referenced" wording means other
    // rows point at this one; otherwise this row points at one that is missing.
    if (st == QLatin1String("23503")) {
        if (text.contains(QLatin1String("still referenced")))
            return QStringLiteral("На эту запись ссылаются другие данные, поэтому её нельзя удалить или изменить. "
                                  "Сначала удалите или измените записи, которые на неё ссылаются.");
        return QStringLiteral("Запись ссылается на данные, которых нет в базе (возможно, их только что удалил другой "
                              "пользователь). Обновите список и выберите заново.");
    }
    if (st == QLatin1String("23502")) return QStringLiteral("Не заполнено обязательное поле. Заполните его и повторите.");
    if (st == QLatin1String("23514"))
        return QStringLiteral("Значение не допускается правилами базы данных. Проверьте введённые данные.");
    if (st == QLatin1String("22003"))
        return QStringLiteral("Число слишком велико для этого поля. Проверьте введённые значения и повторите.");
    if (st == QLatin1String("22001"))
        return QStringLiteral("Текст слишком длинный для этого поля. Сократите его и повторите.");
    if (st == QLatin1String("22P02") || st == QLatin1String("22007") || st == QLatin1String("22008") ||
        st == QLatin1String("22018"))
        return QStringLiteral("Неверный формат числа или даты. Проверьте введённые значения.");
    if (st == QLatin1String("22012")) return QStringLiteral("Деление на ноль при расчёте. Проверьте часы и количества.");
    if (st == QLatin1String("22021") || st == QLatin1String("22P05"))
        return QStringLiteral("Текст содержит символы, которые база данных не принимает. Уберите их и повторите.");
    if (st == QLatin1String("42501"))
        return QStringLiteral("Недостаточно прав в базе данных для этого действия. Обратитесь к администратору.");
    // Undefined table, column, function or schema.
    if (st == QLatin1String("42P01") || st == QLatin1String("42703") || st == QLatin1String("42883") ||
        st == QLatin1String("3F000"))
        return QStringLiteral("В базе данных нет нужной таблицы, столбца или функции: база не подготовлена для этой "
                              "версии программы. Обратитесь к администратору.");
    // Class 53 is insufficient resources: memory, disk, too many connections.
    if (st.startsWith(QLatin1String("53")))
        return QStringLiteral("Серверу базы данных не хватает ресурсов (памяти, места или подключений). "
                              "Повторите позже или обратитесь к администратору.");
    return QStringLiteral("Ошибка базы данных, действие не выполнено.");
}
}  // namespace

// Without a detail the message stands alone, with no empty server heading.
QString ErrorText::full() const {
    if (detail.isEmpty()) return message;
    return message + QStringLiteral("\n\nСообщение сервера: ") + detail;
}

ErrorText DescribeError(const std::exception& e) {
    if (const auto* refused = dynamic_cast<const Refused*>(&e)) return {refused->text(), refused->detail()};
    // Lost breaks out of the switch to the sentence after it: the action failed and nothing was
    // saved.
    if (const auto* lost = dynamic_cast<const ConnectionLost*>(&e)) {
        switch (lost->kind()) {
        // A connection lost during commit leaves it unknown whether the changes were saved, so the
        // user is told to check before repeating.
        case ConnectionLost::Kind::LostAtCommit:
            return {QStringLiteral("Связь с сервером базы данных потеряна во время сохранения: неизвестно, сохранены ли "
                                   "изменения. Обновите список, проверьте данные и при необходимости повторите."),
                    lost->serverText()};
        case ConnectionLost::Kind::CannotReconnect:
            return {QStringLiteral("Нет связи с сервером базы данных. Проверьте сеть и повторите действие позже."),
                    lost->serverText()};
        case ConnectionLost::Kind::Lost:
            break;
        }
        return {QStringLiteral("Связь с сервером базы данных потеряна, действие не выполнено и ничего не сохранено. "
                               "Повторите его: программа подключится к серверу заново."),
                lost->serverText()};
    }
    if (const auto* de = dynamic_cast<const DbError*>(&e)) {
        // a closed month: the database's own Russian sentence names the month and says what to do
        if (de->sqlState() == QLatin1String("TB001") || de->serverText().startsWith(QStringLiteral("Месяц закрыт")))
            return {de->serverText(), QString()};
        return {ForState(*de), de->serverText()};
    }
    return {QString::fromUtf8(e.what()), QString()};
}

}  // namespace db
