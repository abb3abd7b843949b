// The member record of a login reply, read by position.
#include "fuzztarget.h"
#include "login_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString reply = QString::fromUtf8(fuzzBytes(data, size));
    // A record may be accepted only from a reply whose first field is "yes" or empty.
    const std::optional<Login_Form::MemberRecord> member = Login_Form::parseMemberRecord(reply);
    if (member) {
        FUZZ_CHECK(reply.startsWith(QLatin1String("yes&")) || reply.startsWith(QLatin1String("&")));
        // All six fields must be present and free of the record separator, and the phone needs at
        // least three characters.
        FUZZ_CHECK(member->phone.size() >= 3);
        for (const QString *field :
             {&member->phone, &member->name, &member->email, &member->balance, &member->loginTime, &member->price}) {
            FUZZ_CHECK(!field->isEmpty() && !field->contains(QLatin1Char('&')));
        }
    }
    return 0;
}
