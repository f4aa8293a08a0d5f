// The product year and edition, from the version system variables.
#include <utility>
#include <vector>

#include "automation/body.h"
#include "core/text.h"
#include "operations/operation_shape.h"

namespace tav {

namespace {

// Keys found anywhere in ACADVER, tested in this order; a later match overrides an earlier one.
const std::pair<const char16_t*, const char16_t*> kYears[] = {
    {u"13", u"1998"},     {u"14", u"1999"},    {u"15.0h", u"2000"}, {u"15.05s", u"2001"},
    {u"15.06s", u"2002"}, {u"16.0s", u"2004"}, {u"16.1s", u"2005"}, {u"16.2s", u"2006"},
    {u"16.3s", u"2007"},  {u"16.4s", u"2008"}, {u"16.5s", u"2009"}, {u"16.6s", u"2010"},
};

bool contains(const std::u16string& text, const std::u16string& key) {
    return text.find(key) != std::u16string::npos;
}

// The text of a variable, or "" when it cannot be read.
std::u16string read_quietly(Body& body, const char16_t* name) {
    RefArg value;
    if (!body.acGetVar(name, value, false) || !value.out.is_text()) return u"";
    return value.out.raw_text();
}

}  // namespace

bool Body::acGetAcadVer(RefArg& ProductYear, RefArg& ProductEdition, const std::u16string& ProductYearTable) {
    ProductYear.set(Value::text(u""));
    ProductEdition.set(Value::text(u""));
    return run_operation(u"acGetAcadVer", [&] {
        require_connection();

        // The script's table: keys "|" years, the same number of each and at least two.
        std::vector<std::u16string> keys, years;
        if (!ProductYearTable.empty()) {
            const std::vector<std::u16string> parts = split_text(ProductYearTable, u'|');
            if (parts.size() == 2) {
                keys = split_text(parts[0], u',');
                years = split_text(parts[1], u',');
                if (keys.size() != years.size() || keys.size() < 2) keys.clear(), years.clear();
            }
        }

        // Only the LT edition has VERSION; a failed read just means the full edition.
        std::u16string version = read_quietly(*this, u"VERSION");
        std::u16string year;
        if (!version.empty()) {
            ProductEdition.set(Value::text(u"LT"));
            year = version == u"2000i" ? u"2001" : version;
        } else {
            ProductEdition.set(Value::text(u"R"));
            version = read_quietly(*this, u"ACADVER");
            year = u"9999";
            for (const auto& [key, y] : kYears)
                if (contains(version, key)) year = y;
        }
        for (size_t i = 0; i < keys.size(); ++i)
            if (contains(version, keys[i])) {
                year = years[i];
                break;
            }
        ProductYear.set(Value::text(year));
    });
}

}  // namespace tav
