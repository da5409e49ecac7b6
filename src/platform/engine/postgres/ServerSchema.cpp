#include "platform/engine/postgres/ServerSchema.h"

#include "platform/engine/sql/Translator.h"

namespace engine::postgres {

namespace {

// Collations, then the functions; later functions call earlier ones. Every function reads
// its text arguments under tv_fold or "C" where it searches them: the server refuses to
// search text under the nondeterministic text collation a column's value brings along.
const char* const Statements[] = {
    // Text compares without regard to case; tv_fold is where it is case-folded.
    R"(DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'tv_text' AND collnamespace = current_schema()::regnamespace) THEN
        CREATE COLLATION tv_text (provider = icu, locale = 'und-u-ks-level2', deterministic = false);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'tv_fold' AND collnamespace = current_schema()::regnamespace) THEN
        CREATE COLLATION tv_fold (provider = icu, locale = 'und');
    END IF;
END
$$)",

    // A Single is kept as a full double, as in the file, under a name of its own so that
    // the catalog reads it back as a Single.
    R"(DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'tv_single' AND typnamespace = current_schema()::regnamespace) THEN
        CREATE DOMAIN tv_single AS double precision;
    END IF;
END
$$)",

    // The saved queries, by name regardless of case, in the dialect's text: the file's
    // tv_querydefs.
    R"(DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_class WHERE relname = 'tv_querydefs' AND relnamespace = current_schema()::regnamespace) THEN
        CREATE TABLE tv_querydefs (name text COLLATE tv_text PRIMARY KEY, sql text NOT NULL);
    END IF;
END
$$)",

    // Text read as a date: the canonical text, or m/d/yyyy (a two-digit year 30-99 in the
    // 1900s, else the 2000s) with an optional h:mm[:ss] [AM|PM]; Null for text that is no
    // date. A day number is days since 12/30/1899, the time its fraction.
    R"(CREATE OR REPLACE FUNCTION tv_asdate(value text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    parts text[];
    year integer;
    hour integer;
BEGIN
    parts := regexp_match(value COLLATE "C", '^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}):(\d{2}))?\s*$');
    IF parts IS NOT NULL THEN
        year := parts[1]::integer;
    ELSE
        parts := regexp_match(value COLLATE "C",
            '^\s*(\d{1,2})[/.-](\d{1,2})[/.-](\d{4}|\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$');
        IF parts IS NULL THEN
            RETURN NULL;
        END IF;
        year := parts[3]::integer;
        IF length(parts[3]) = 2 THEN
            year := year + CASE WHEN year < 30 THEN 2000 ELSE 1900 END;
        END IF;
        parts := ARRAY[year::text, parts[1], parts[2], parts[4], parts[5], parts[6], parts[7]];
    END IF;
    hour := coalesce(parts[4], '0')::integer;
    IF parts[7] IS NOT NULL THEN
        IF hour < 1 OR hour > 12 THEN
            RETURN NULL;
        END IF;
        hour := hour % 12 + CASE WHEN upper(parts[7]) = 'PM' THEN 12 ELSE 0 END;
    END IF;
    IF year < 100 OR year > 9999 THEN
        RETURN NULL;
    END IF;
    RETURN make_timestamp(year, parts[2]::integer, parts[3]::integer, hour,
                          coalesce(parts[5], '0')::integer, coalesce(parts[6], '0')::double precision);
EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
    RETURN NULL;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_asdate(value timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CAST(value AS timestamp(0)) $$)",
    R"(CREATE OR REPLACE FUNCTION tv_asdate(value double precision) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CAST(TIMESTAMP '1899-12-30 00:00:00' + round(value * 86400) * INTERVAL '1 second' AS timestamp(0))
$$)",
    // A value written into a date column: read as a date, or refused.
    R"(CREATE OR REPLACE FUNCTION tv_todate(value text) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    result timestamp(0) := tv_asdate(value);
BEGIN
    IF value IS NOT NULL AND result IS NULL THEN
        RAISE EXCEPTION 'the value ''%'' is not a date', value USING ERRCODE = 'invalid_datetime_format';
    END IF;
    RETURN result;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_todate(value timestamp) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tv_asdate(value) $$)",
    R"(CREATE OR REPLACE FUNCTION tv_todate(value double precision) RETURNS timestamp(0)
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT tv_asdate(value) $$)",

    // A number written into a whole-number column: rounded half to even, or refused when
    // the column cannot hold it.
    R"(CREATE OR REPLACE FUNCTION tv_towhole(value double precision, low bigint, high bigint) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF value IS NULL THEN
        RETURN NULL;
    END IF;
    IF round(value) < low OR round(value) > high THEN
        RAISE EXCEPTION 'the value % does not fit the field', value USING ERRCODE = 'invalid_text_representation';
    END IF;
    RETURN round(value);
END
$$)",

    // Date(), Now() and Time(): the program's clock where it stands still (ClockSetting),
    // else the server's.
    R"(CREATE OR REPLACE FUNCTION tv_now() RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$
SELECT CAST(coalesce(CAST(nullif(current_setting('tarvelo.now', true), '') AS timestamp), LOCALTIMESTAMP) AS timestamp(0))
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_today() RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CAST(date_trunc('day', tv_now()) AS timestamp(0)) $$)",
    R"(CREATE OR REPLACE FUNCTION tv_time() RETURNS timestamp(0)
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT CAST(TIMESTAMP '1899-12-30 00:00:00' + CAST(tv_now() AS time) AS timestamp(0)) $$)",

    // A date as text: the day in the to_char pattern of the user's short date (the printer
    // gives it), and the time when there is one (h:mm:ss AM).
    R"(CREATE OR REPLACE FUNCTION tv_cstr(value timestamp, day_pattern text DEFAULT 'FMMM/FMDD/YYYY') RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT to_char(value, day_pattern)
    || CASE WHEN CAST(value AS time) = TIME '00:00' THEN '' ELSE to_char(value, ' FMHH12:MI:SS AM') END
$$)",

    // & joins as text; Null is empty text, Null & Null stays Null.
    R"(CREATE OR REPLACE FUNCTION tv_concat(a text, b text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN a IS NULL AND b IS NULL THEN NULL ELSE concat(a, b) END
$$)",

    // A value as a number of arithmetic: text that is a number (the empty text Nz gives for
    // Null is 0), a date as its day number, numbers as they are; other text is a type
    // mismatch.
    R"(CREATE OR REPLACE FUNCTION tv_number(value timestamp) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(epoch FROM value - TIMESTAMP '1899-12-30 00:00:00') / 86400 $$)",
    R"(CREATE OR REPLACE FUNCTION tv_number(value text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
    IF value = '' THEN
        RETURN 0;
    END IF;
    IF value COLLATE "C" ~ '^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$' THEN
        RETURN CAST(value AS double precision);
    END IF;
    IF value COLLATE "C" ~ '^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$' THEN
        RETURN tv_number(CAST(value AS timestamp));
    END IF;
    RAISE EXCEPTION 'Type mismatch' USING ERRCODE = 'TV013';
EXCEPTION WHEN invalid_datetime_format OR datetime_field_overflow THEN
    RAISE EXCEPTION 'Type mismatch' USING ERRCODE = 'TV013';
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_number(value double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT value $$)",
    R"(CREATE OR REPLACE FUNCTION tv_number(value numeric) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CAST(value AS double precision) $$)",
    R"(CREATE OR REPLACE FUNCTION tv_number(value bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT value $$)",
    R"(CREATE OR REPLACE FUNCTION tv_number(value integer) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CAST(value AS bigint) $$)",
    R"(CREATE OR REPLACE FUNCTION tv_number(value smallint) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CAST(value AS bigint) $$)",
    // / is real division: by zero it fails, 0 / 0 overflows.
    R"(CREATE OR REPLACE FUNCTION tv_divide(dividend double precision, divisor double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
    IF divisor = 0 AND dividend = 0 THEN
        RAISE EXCEPTION 'Overflow' USING ERRCODE = 'TV006';
    ELSIF divisor = 0 THEN
        RAISE EXCEPTION 'Division by zero' USING ERRCODE = 'TV011';
    END IF;
    RETURN dividend / divisor;
END
$$)",
    // Round(number, places): places (rounded) 0 to 22, half to even; a number too large to
    // have that many places is itself.
    R"(CREATE OR REPLACE FUNCTION tv_round(value double precision, places double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    scale double precision;
BEGIN
    IF round(places) < 0 OR round(places) > 22 THEN
        RAISE EXCEPTION 'Invalid procedure call: Round takes 0 to 22 places' USING ERRCODE = 'TV005';
    END IF;
    scale := power(CAST(10 AS double precision), round(places));
    IF abs(value) > 1.7976931348623157e308 / scale THEN
        RETURN value;
    END IF;
    RETURN round(value * scale) / scale;
END
$$)",
    // Chr(code): a character of the Unicode code points, surrogates excepted.
    R"(CREATE OR REPLACE FUNCTION tv_chr(code double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
    IF round(code) < 0 OR round(code) > 1114111 OR round(code) BETWEEN 55296 AND 57343 THEN
        RAISE EXCEPTION 'Invalid procedure call: Chr takes a code from 0 to 1114111' USING ERRCODE = 'TV005';
    END IF;
    RETURN chr(CAST(round(code) AS integer));
END
$$)",
    // A date the dialect computes: to the second, in the years 100 to 9999 or an overflow;
    // a number of days added to one (far beyond those years an overflow too).
    R"(CREATE OR REPLACE FUNCTION tv_dateresult(value timestamp) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    result timestamp(0) := value;
BEGIN
    IF result < TIMESTAMP '0100-01-01 00:00:00' OR result >= TIMESTAMP '10000-01-01 00:00:00' THEN
        RAISE EXCEPTION 'Overflow: the date is outside the years 100 to 9999' USING ERRCODE = 'TV006';
    END IF;
    RETURN result;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_adddays(value timestamp, days double precision) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
    IF abs(days) > 4.0e6 THEN
        RAISE EXCEPTION 'Overflow: the number is too large for a date' USING ERRCODE = 'TV006';
    END IF;
    RETURN tv_dateresult(value + round(days * 86400) * INTERVAL '1 second');
END
$$)",

    // Like: the text case-folded, and the dialect's pattern (* ? # [abc] [a-z] [!...])
    // as an anchored regular expression over case-folded text; an unclosed [ is refused.
    R"(CREATE OR REPLACE FUNCTION tv_fold(value text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT lower(value COLLATE tv_fold) $$)",
    R"(CREATE OR REPLACE FUNCTION tv_like_regex(pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    folded text COLLATE "C" := lower(pattern COLLATE tv_fold);
    regex text COLLATE "C" := '^';
    c text COLLATE "C";
    i integer := 1;
    close integer;
    inner_text text COLLATE "C";
BEGIN
    WHILE i <= length(folded) LOOP
        c := substr(folded, i, 1);
        IF c = '*' THEN
            regex := regex || '.*';
        ELSIF c = '?' THEN
            regex := regex || '.';
        ELSIF c = '#' THEN
            regex := regex || '[[:digit:]]';
        ELSIF c = '[' THEN
            close := strpos(substr(folded, i + 1), ']');
            IF close = 0 THEN
                RAISE EXCEPTION 'Invalid pattern string' USING ERRCODE = 'TV093';
            END IF;
            inner_text := substr(folded, i + 1, close - 1);
            IF left(inner_text, 1) = '!' THEN
                regex := regex || '[^' || regexp_replace(substr(inner_text, 2), '([\^\]\\\[])', '\\\1', 'g') || ']';
            ELSIF inner_text = '' THEN
                regex := regex || '[^\s\S]';
            ELSE
                regex := regex || '[' || regexp_replace(inner_text, '([\^\]\\\[])', '\\\1', 'g') || ']';
            END IF;
            i := i + close;
        ELSIF c ~ '[.^$|()\\{}+\]]' THEN
            regex := regex || '\' || c;
        ELSE
            regex := regex || c;
        END IF;
        i := i + 1;
    END LOOP;
    RETURN regex || '$';
END
$$)",

    // InStr(start, text, part, compare): compare 0 finds the part exactly, anything else
    // without regard to case; 0 when not found.
    R"(CREATE OR REPLACE FUNCTION tv_instr(start integer, value text, part text, compare integer DEFAULT 1) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    found integer;
BEGIN
    IF start IS NULL OR value IS NULL OR part IS NULL THEN
        RETURN NULL;
    END IF;
    IF start < 1 THEN
        RAISE EXCEPTION 'Invalid procedure call' USING ERRCODE = 'TV005';
    END IF;
    IF start > length(value) THEN
        RETURN 0;
    END IF;
    IF compare = 0 THEN
        found := strpos(substr(value COLLATE "C", start), part COLLATE "C");
    ELSE
        found := strpos(lower(substr(value, start) COLLATE tv_fold), lower(part COLLATE tv_fold));
    END IF;
    RETURN CASE WHEN found = 0 THEN 0 ELSE found + start - 1 END;
END
$$)",

    // InStrRev(text, part, start, compare): the last place of part that ends by start (-1:
    // the end).
    R"(CREATE OR REPLACE FUNCTION tv_instrrev(value text, part text, start integer DEFAULT -1, compare integer DEFAULT 1)
RETURNS integer LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    haystack text COLLATE "C";
    needle text COLLATE "C";
    stop integer;
    place integer;
BEGIN
    IF value IS NULL OR part IS NULL OR start IS NULL THEN
        RETURN NULL;
    END IF;
    IF start = 0 OR start < -1 THEN
        RAISE EXCEPTION 'Invalid procedure call' USING ERRCODE = 'TV005';
    END IF;
    haystack := CASE WHEN compare = 0 THEN value ELSE lower(value COLLATE tv_fold) END COLLATE "C";
    needle := CASE WHEN compare = 0 THEN part ELSE lower(part COLLATE tv_fold) END COLLATE "C";
    stop := CASE WHEN start = -1 THEN length(haystack) ELSE least(start, length(haystack) + 1) END;
    IF stop > length(haystack) THEN
        RETURN 0;
    END IF;
    IF needle = '' THEN
        RETURN stop;
    END IF;
    place := stop - length(needle) + 1;
    WHILE place >= 1 LOOP
        IF substr(haystack, place, length(needle)) = needle THEN
            RETURN place;
        END IF;
        place := place - 1;
    END LOOP;
    RETURN 0;
END
$$)",
    // StrComp(a, b, compare): -1, 0 or 1; compare 0 is binary, otherwise as text compares.
    R"(CREATE OR REPLACE FUNCTION tv_strcomp(a text, b text, compare integer DEFAULT 1) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN compare = 0 THEN sign(CASE WHEN a COLLATE "C" < b THEN -1 WHEN a COLLATE "C" > b THEN 1 ELSE 0 END)
            ELSE CASE WHEN a COLLATE tv_text < b THEN -1 WHEN a COLLATE tv_text > b THEN 1 ELSE 0 END END
$$)",
    // IsNumeric of text: -1 for a number in the C locale's form, spaces around allowed.
    R"(CREATE OR REPLACE FUNCTION tv_isnumeric(value text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN value COLLATE "C" ~ '^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$' THEN -1 ELSE 0 END
$$)",

    // Val: the number at the start of the text, spaces ignored; 0 when there is none.
    R"(CREATE OR REPLACE FUNCTION tv_val(value text) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT coalesce(CAST(nullif((regexp_match(replace(value COLLATE "C", ' ', ''),
                                          '^([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)'))[1], '') AS double precision), 0)
$$)",
    // Str: the number's text, with a leading space where it is not negative.
    R"(CREATE OR REPLACE FUNCTION tv_str(value double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN value < 0 THEN '' ELSE ' ' END || CAST(value AS text)
$$)",

    // Date arithmetic with the dialect's intervals: yyyy q m y d w ww h n s.
    R"(CREATE OR REPLACE FUNCTION tv_interval(interval_text text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    name text COLLATE "C" := lower(btrim(interval_text COLLATE tv_fold));
BEGIN
    IF name IN ('yyyy', 'q', 'm', 'y', 'd', 'w', 'ww', 'h', 'n', 's') THEN
        RETURN name;
    END IF;
    RAISE EXCEPTION 'Invalid procedure call: unknown interval ''%''', interval_text USING ERRCODE = 'TV005';
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_indaterange(value timestamp) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
    IF extract(year FROM value) < 100 OR extract(year FROM value) > 9999 THEN
        RAISE EXCEPTION 'Invalid procedure call: the date is outside the years 100 to 9999' USING ERRCODE = 'TV005';
    END IF;
    RETURN value;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_dateadd(interval_text text, number double precision, value timestamp) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    unit text := tv_interval(interval_text);
    whole bigint;
BEGIN
    -- Beyond these the date leaves the years 100 to 9999, whatever it was.
    IF abs(number) > 4.0e11 OR (unit IN ('yyyy', 'q', 'm') AND abs(number) > 1.0e6)
       OR (unit IN ('y', 'd', 'w', 'ww') AND abs(number) > 1.0e8) THEN
        RAISE EXCEPTION 'Invalid procedure call: the date is outside the years 100 to 9999' USING ERRCODE = 'TV005';
    END IF;
    whole := trunc(number);
    RETURN tv_indaterange(CASE unit
        WHEN 'yyyy' THEN value + whole * INTERVAL '1 year'
        WHEN 'q' THEN value + whole * INTERVAL '3 months'
        WHEN 'm' THEN value + whole * INTERVAL '1 month'
        WHEN 'ww' THEN value + whole * INTERVAL '7 days'
        WHEN 'h' THEN value + whole * INTERVAL '1 hour'
        WHEN 'n' THEN value + whole * INTERVAL '1 minute'
        WHEN 's' THEN value + whole * INTERVAL '1 second'
        ELSE value + whole * INTERVAL '1 day' END);
EXCEPTION WHEN datetime_field_overflow THEN
    RAISE EXCEPTION 'Invalid procedure call: the date is outside the years 100 to 9999' USING ERRCODE = 'TV005';
END
$$)",
    // The start of the week holding a day, weeks starting on `first` (1 Sunday .. 7).
    R"(CREATE OR REPLACE FUNCTION tv_weekstart(value timestamp, first integer) RETURNS date
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CAST(value AS date) - ((CAST(extract(dow FROM value) AS integer) + 8 - greatest(first, 1)) % 7)
$$)",
    // The first day of the week as the dialect takes it: 1 Sunday .. 7, 0 the system's (Sunday).
    R"(CREATE OR REPLACE FUNCTION tv_firstday(first integer) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF coalesce(first, 1) NOT BETWEEN 0 AND 7 THEN
        RAISE EXCEPTION 'Invalid procedure call: the first day of the week is 0 to 7' USING ERRCODE = 'TV005';
    END IF;
    RETURN greatest(coalesce(first, 1), 1);
END
$$)",
    // The first day of week 1 of a year: the week holding January 1 (rule 1), the first with
    // four days of the year (2) or the first whole week (3).
    R"(CREATE OR REPLACE FUNCTION tv_firstweek(year integer, first integer, week_rule integer) RETURNS date
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    january1 date := make_date(year, 1, 1);
    start date := tv_weekstart(make_date(year, 1, 1), first);
BEGIN
    IF (week_rule = 2 AND 7 - (january1 - start) < 4) OR (week_rule = 3 AND start < january1) THEN
        start := start + 7;
    END IF;
    RETURN start;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_datediff(interval_text text, from_value timestamp, to_value timestamp, first integer DEFAULT 1)
RETURNS bigint LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    from_seconds bigint;
    to_seconds bigint;
BEGIN
    first := tv_firstday(first);
    IF interval_text IS NULL OR from_value IS NULL OR to_value IS NULL THEN
        RETURN NULL;
    END IF;
    from_seconds := CAST(extract(epoch FROM from_value) AS bigint);
    to_seconds := CAST(extract(epoch FROM to_value) AS bigint);
    RETURN CASE tv_interval(interval_text)
        WHEN 'yyyy' THEN extract(year FROM to_value) - extract(year FROM from_value)
        WHEN 'q' THEN (extract(year FROM to_value) - extract(year FROM from_value)) * 4
                      + extract(quarter FROM to_value) - extract(quarter FROM from_value)
        WHEN 'm' THEN (extract(year FROM to_value) - extract(year FROM from_value)) * 12
                      + extract(month FROM to_value) - extract(month FROM from_value)
        WHEN 'w' THEN trunc((CAST(to_value AS date) - CAST(from_value AS date)) / 7.0)
        WHEN 'ww' THEN (tv_weekstart(to_value, first) - tv_weekstart(from_value, first)) / 7
        WHEN 'h' THEN floor(to_seconds / 3600.0) - floor(from_seconds / 3600.0)
        WHEN 'n' THEN floor(to_seconds / 60.0) - floor(from_seconds / 60.0)
        WHEN 's' THEN to_seconds - from_seconds
        ELSE CAST(to_value AS date) - CAST(from_value AS date) END;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_datepart(interval_text text, value timestamp, first integer DEFAULT 1, week_rule integer DEFAULT 1)
RETURNS integer LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    name text;
    start date;
BEGIN
    first := tv_firstday(first);
    IF coalesce(week_rule, 1) NOT BETWEEN 0 AND 3 THEN
        RAISE EXCEPTION 'Invalid procedure call: the first week of the year is 0 to 3' USING ERRCODE = 'TV005';
    END IF;
    week_rule := greatest(coalesce(week_rule, 1), 1);
    IF interval_text IS NULL OR value IS NULL THEN
        RETURN NULL;
    END IF;
    name := tv_interval(interval_text);
    IF name = 'ww' THEN
        -- A day before its year's first week is of the last week of the year before.
        start := tv_firstweek(CAST(extract(year FROM value) AS integer), first, week_rule);
        IF CAST(value AS date) < start THEN
            start := tv_firstweek(CAST(extract(year FROM value) AS integer) - 1, first, week_rule);
        END IF;
        RETURN (tv_weekstart(value, first) - start) / 7 + 1;
    END IF;
    RETURN CASE name
        WHEN 'yyyy' THEN extract(year FROM value)
        WHEN 'q' THEN extract(quarter FROM value)
        WHEN 'm' THEN extract(month FROM value)
        WHEN 'y' THEN extract(doy FROM value)
        WHEN 'w' THEN (CAST(extract(dow FROM value) AS integer) + 8 - first) % 7 + 1
        WHEN 'h' THEN extract(hour FROM value)
        WHEN 'n' THEN extract(minute FROM value)
        WHEN 's' THEN floor(extract(second FROM value))
        ELSE extract(day FROM value) END;
END
$$)",
    // DateSerial: months and days out of range carry over; years 0-29 are 2000-2029,
    // 30-99 are 1930-1999.
    R"(CREATE OR REPLACE FUNCTION tv_dateserial(year double precision, month double precision, day double precision)
RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    y integer := round(year);
BEGIN
    IF y BETWEEN 0 AND 29 THEN
        y := y + 2000;
    ELSIF y BETWEEN 30 AND 99 THEN
        y := y + 1900;
    END IF;
    RETURN tv_indaterange(make_timestamp(y, 1, 1, 0, 0, 0) + (round(month) - 1) * INTERVAL '1 month'
                          + (round(day) - 1) * INTERVAL '1 day');
END
$$)",

    // Format(value, format) as the dialect has it (Formatting.h): named formats, up to three
    // sections (positive; negative; zero), text patterns (@ & < > !), date codes (d dd ddd
    // dddd m mm mmm mmmm y yy yyyy h hh n nn s ss w ww q AM/PM A/P) and number patterns
    // (0 # . , % with text around them); "quoted" text and \escapes are written as they are.
    // The user's short date comes as a to_char pattern; names of days and months, the long
    // and medium dates and the currency are the US forms.
    // The pieces of a format in order: each "quoted" text and \escaped character (`literal`
    // the text it writes), and each other character (`literal` Null); `raw` as written.
    R"(CREATE OR REPLACE FUNCTION tv_format_pieces(format text) RETURNS TABLE (raw text, literal text)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    f text COLLATE "C" := format;
    n integer := length(format);
    i integer := 1;
    c text;
    close integer;
BEGIN
    WHILE i <= n LOOP
        c := substr(f, i, 1);
        IF c = '\' AND i < n THEN
            raw := substr(f, i, 2);
            literal := substr(f, i + 1, 1);
            i := i + 2;
        ELSIF c = '"' THEN
            close := strpos(substr(f, i + 1), '"');
            close := CASE WHEN close = 0 THEN n + 1 ELSE i + close END;
            raw := substr(f, i, close - i + 1);
            literal := substr(f, i + 1, close - i - 1);
            i := close + 1;
        ELSE
            raw := c;
            literal := NULL;
            i := i + 1;
        END IF;
        RETURN NEXT;
    END LOOP;
END
$$)",
    // The sections of a format, split at its semicolons.
    R"(CREATE OR REPLACE FUNCTION tv_format_sections(format text) RETURNS text[]
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    parts text[] := ARRAY[''];
    piece record;
BEGIN
    FOR piece IN SELECT * FROM tv_format_pieces(format) LOOP
        IF piece.literal IS NULL AND piece.raw = ';' THEN
            parts := parts || CAST('' AS text);
        ELSE
            parts[cardinality(parts)] := parts[cardinality(parts)] || piece.raw;
        END IF;
    END LOOP;
    RETURN parts;
END
$$)",
    // Whether the format has one of the characters (given in lower case), in either case.
    R"(CREATE OR REPLACE FUNCTION tv_format_has(format text, characters text) RETURNS boolean
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT EXISTS (SELECT 1 FROM tv_format_pieces(format) WHERE literal IS NULL AND strpos(characters, lower(raw)) > 0)
$$)",
    // @ stands for a character or a space, & for a character or nothing; they are filled from
    // the right unless ! fills them from the left; < writes the text in lower case, > in upper.
    R"(CREATE OR REPLACE FUNCTION tv_format_text(value text, format text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v text := value;
    pieces text[] := '{}';
    places integer[] := '{}';
    from_left boolean := false;
    piece record;
    used integer := 0;
    total integer;
    at integer;
    rest text;
BEGIN
    FOR piece IN SELECT * FROM tv_format_pieces(format) LOOP
        IF piece.literal IS NOT NULL THEN
            pieces := pieces || piece.literal;
        ELSIF piece.raw = '<' THEN
            v := lower(v COLLATE tv_fold);
        ELSIF piece.raw = '>' THEN
            v := upper(v COLLATE tv_fold);
        ELSIF piece.raw = '!' THEN
            from_left := true;
        ELSIF piece.raw = '@' OR piece.raw = '&' THEN
            places := places || (cardinality(pieces) + 1);
            pieces := pieces || piece.raw;
        ELSE
            pieces := pieces || piece.raw;
        END IF;
    END LOOP;
    total := cardinality(places);
    IF total = 0 THEN
        RETURN array_to_string(pieces, '') || v;
    END IF;
    FOR k IN 0 .. total - 1 LOOP
        at := places[CASE WHEN from_left THEN k + 1 ELSE total - k END];
        IF used < length(v) THEN
            pieces[at] := substr(v, CASE WHEN from_left THEN used + 1 ELSE length(v) - used END, 1);
            used := used + 1;
        ELSE
            pieces[at] := CASE WHEN pieces[at] = '@' THEN ' ' ELSE '' END;
        END IF;
    END LOOP;
    rest := CASE WHEN from_left THEN substr(v, used + 1) ELSE left(v, length(v) - used) END;
    RETURN CASE WHEN from_left THEN array_to_string(pieces, '') || rest ELSE rest || array_to_string(pieces, '') END;
END
$$)",
    // A number by a pattern: the text before and after the digit placeholders (0 a digit
    // always, # one where there is one, . , the point and thousands) as it is, % a percent.
    R"(CREATE OR REPLACE FUNCTION tv_format_number(value double precision, format text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    v double precision := value;
    prefix text := '';
    mask text COLLATE "C" := '';
    suffix text := '';
    piece record;
    point integer;
    whole text;
    fraction text;
    minimum_decimals integer;
    decimals integer;
    digits text;
    integer_part text;
    decimal_part text;
    minimum_whole integer;
    at integer;
    written text;
BEGIN
    FOR piece IN SELECT * FROM tv_format_pieces(format) LOOP
        IF piece.literal IS NULL AND strpos('0#.,', piece.raw) > 0 AND suffix = '' THEN
            mask := mask || piece.raw;
        ELSIF mask = '' THEN
            prefix := prefix || coalesce(piece.literal, piece.raw);
        ELSE
            suffix := suffix || coalesce(piece.literal, piece.raw);
        END IF;
    END LOOP;
    IF strpos(format, '%') > 0 THEN
        v := v * 100;
    END IF;
    point := strpos(mask, '.');
    whole := CASE WHEN point = 0 THEN mask ELSE left(mask, point - 1) END;
    fraction := CASE WHEN point = 0 THEN '' ELSE substr(mask, point + 1) END;
    minimum_decimals := length(fraction) - length(replace(fraction, '0', ''));
    decimals := minimum_decimals + length(fraction) - length(replace(fraction, '#', ''));
    digits := CAST(round(CAST(abs(v) AS numeric), decimals) AS text);
    integer_part := split_part(digits, '.', 1);
    decimal_part := split_part(digits, '.', 2);
    WHILE length(decimal_part) > minimum_decimals AND right(decimal_part, 1) = '0' LOOP
        decimal_part := left(decimal_part, -1);
    END LOOP;
    minimum_whole := length(whole) - length(replace(whole, '0', ''));
    IF integer_part = '0' AND minimum_whole = 0 THEN
        integer_part := '';
    END IF;
    integer_part := lpad(integer_part, greatest(minimum_whole, length(integer_part)), '0');
    IF strpos(whole, ',') > 0 THEN
        at := length(integer_part) - 3;
        WHILE at > 0 LOOP
            integer_part := left(integer_part, at) || ',' || substr(integer_part, at + 1);
            at := at - 3;
        END LOOP;
    END IF;
    written := integer_part;
    IF point > 0 AND (decimal_part <> '' OR minimum_decimals > 0 OR fraction = '') THEN
        written := written || '.' || decimal_part;
    END IF;
    RETURN CASE WHEN v < 0 AND abs(v) >= power(CAST(10 AS double precision), -decimals) / 2 THEN '-' ELSE '' END
        || prefix || written || suffix;
END
$$)",
    // A number by the sections of a format: negative numbers (written without their sign)
    // and zero by their own where they have one.
    R"(CREATE OR REPLACE FUNCTION tv_format_signed(value double precision, parts text[]) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN value < 0 AND coalesce(parts[2], '') <> '' THEN tv_format_number(-value, parts[2])
            WHEN value = 0 AND coalesce(parts[3], '') <> '' THEN tv_format_number(value, parts[3])
            ELSE tv_format_number(value, parts[1]) END
$$)",
    // A date by the dialect's codes, the longest first; m just after h is the minutes.
    R"(CREATE OR REPLACE FUNCTION tv_format_date(value timestamp, format text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    codes text[] := ARRAY['am/pm', 'a/p', 'dddd', 'ddd', 'dd', 'd', 'mmmm', 'mmm', 'mm', 'm', 'yyyy', 'yy', 'y',
                          'hh', 'h', 'nn', 'n', 'ss', 's', 'ww', 'w', 'q'];
    raws text[];
    literals text[];
    hour integer := extract(hour FROM value);
    pm boolean := extract(hour FROM value) >= 12;
    after_hour boolean := false;
    written text := '';
    i integer := 1;
    ahead text;
    code text;
    candidate text;
    upper_case boolean;
BEGIN
    SELECT array_agg(p.raw ORDER BY p.n), array_agg(p.literal ORDER BY p.n) INTO raws, literals
    FROM tv_format_pieces(format) WITH ORDINALITY AS p(raw, literal, n);
    IF lower(format COLLATE "C") ~ '(am/pm|a/p)' THEN
        hour := CASE WHEN hour % 12 = 0 THEN 12 ELSE hour % 12 END;
    END IF;
    WHILE i <= coalesce(cardinality(raws), 0) LOOP
        IF literals[i] IS NOT NULL THEN
            written := written || literals[i];
            i := i + 1;
            CONTINUE;
        END IF;
        -- The characters from here to the next quoted text or escape, for the codes to match.
        ahead := '';
        FOR j IN i .. least(i + 4, cardinality(raws)) LOOP
            EXIT WHEN literals[j] IS NOT NULL;
            ahead := ahead || raws[j];
        END LOOP;
        code := NULL;
        FOREACH candidate IN ARRAY codes LOOP
            IF lower(left(ahead, length(candidate)) COLLATE "C") = candidate THEN
                code := candidate;
                EXIT;
            END IF;
        END LOOP;
        IF code IS NULL THEN
            written := written || raws[i];
            i := i + 1;
            CONTINUE;
        END IF;
        upper_case := raws[i] ~ '[A-Z]';
        i := i + length(code);
        written := written || CASE code
            WHEN 'am/pm' THEN CASE WHEN upper_case THEN CASE WHEN pm THEN 'PM' ELSE 'AM' END ELSE CASE WHEN pm THEN 'pm' ELSE 'am' END END
            WHEN 'a/p' THEN CASE WHEN upper_case THEN CASE WHEN pm THEN 'P' ELSE 'A' END ELSE CASE WHEN pm THEN 'p' ELSE 'a' END END
            WHEN 'dddd' THEN to_char(value, 'FMDay')
            WHEN 'ddd' THEN to_char(value, 'Dy')
            WHEN 'dd' THEN to_char(value, 'DD')
            WHEN 'd' THEN to_char(value, 'FMDD')
            WHEN 'mmmm' THEN to_char(value, 'FMMonth')
            WHEN 'mmm' THEN to_char(value, 'Mon')
            WHEN 'mm' THEN to_char(value, CASE WHEN after_hour THEN 'MI' ELSE 'MM' END)
            WHEN 'm' THEN CAST(CASE WHEN after_hour THEN extract(minute FROM value) ELSE extract(month FROM value) END AS text)
            WHEN 'yyyy' THEN CAST(extract(year FROM value) AS text)
            WHEN 'yy' THEN to_char(value, 'YY')
            WHEN 'y' THEN CAST(extract(doy FROM value) AS text)
            WHEN 'hh' THEN lpad(CAST(hour AS text), 2, '0')
            WHEN 'h' THEN CAST(hour AS text)
            WHEN 'nn' THEN to_char(value, 'MI')
            WHEN 'n' THEN CAST(extract(minute FROM value) AS text)
            WHEN 'ss' THEN to_char(value, 'SS')
            WHEN 's' THEN CAST(CAST(floor(extract(second FROM value)) AS integer) AS text)
            ELSE CAST(tv_datepart(code, value) AS text) END;
        after_hour := left(code, 1) = 'h';
    END LOOP;
    RETURN written;
END
$$)",
    // The value as CStr shows it, as a number and as a date where it is one.
    R"(CREATE OR REPLACE FUNCTION tv_formatted(shown text, number double precision, moment timestamp, format text,
                                        day_pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    named text COLLATE "C" := lower(btrim(coalesce(format, '')));
    parts text[];
BEGIN
    IF shown IS NULL THEN
        RETURN NULL;
    END IF;
    IF named = '' THEN
        RETURN shown;
    END IF;
    IF named IN ('general date', 'long date', 'medium date', 'short date', 'long time', 'medium time', 'short time') THEN
        IF moment IS NULL THEN
            RAISE EXCEPTION 'Type mismatch' USING ERRCODE = 'TV013';
        END IF;
        RETURN CASE named
            WHEN 'general date' THEN tv_cstr(moment, day_pattern)
            WHEN 'long date' THEN to_char(moment, 'FMDay, FMMonth FMDD, YYYY')
            WHEN 'medium date' THEN to_char(moment, 'DD-Mon-YY')
            WHEN 'short date' THEN to_char(moment, day_pattern)
            WHEN 'long time' THEN to_char(moment, 'FMHH12:MI:SS AM')
            WHEN 'medium time' THEN to_char(moment, 'HH12:MI AM')
            ELSE to_char(moment, 'HH24:MI') END;
    END IF;
    IF named IN ('general number', 'currency', 'fixed', 'standard', 'percent', 'yes/no', 'true/false', 'on/off') THEN
        IF number IS NULL THEN
            RAISE EXCEPTION 'Type mismatch' USING ERRCODE = 'TV013';
        END IF;
        RETURN CASE named
            WHEN 'general number' THEN CASE WHEN number = trunc(number) AND abs(number) < 9.0e15
                                            THEN CAST(CAST(number AS bigint) AS text) ELSE CAST(number AS text) END
            WHEN 'currency' THEN tv_format_signed(number, ARRAY['"$"#,##0.00', '("$"#,##0.00)'])
            WHEN 'fixed' THEN tv_format_number(number, '0.00')
            WHEN 'standard' THEN tv_format_number(number, '#,##0.00')
            WHEN 'percent' THEN tv_format_number(number, '0.00%')
            WHEN 'yes/no' THEN CASE WHEN number <> 0 THEN 'Yes' ELSE 'No' END
            WHEN 'true/false' THEN CASE WHEN number <> 0 THEN 'True' ELSE 'False' END
            ELSE CASE WHEN number <> 0 THEN 'On' ELSE 'Off' END END;
    END IF;
    parts := tv_format_sections(format);
    IF tv_format_has(parts[1], '@&<>!') THEN
        RETURN tv_format_text(shown, parts[1]);
    END IF;
    IF moment IS NOT NULL AND tv_format_has(format, 'dmyhnsqw') THEN
        RETURN tv_format_date(moment, parts[1]);
    END IF;
    IF number IS NOT NULL THEN
        RETURN tv_format_signed(number, parts);
    END IF;
    RETURN shown;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_format(value timestamp, format text, day_pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT tv_formatted(tv_cstr(value, day_pattern), tv_number(value), value, format, day_pattern)
$$)",
    // A day number is a date within the years a date may have.
    R"(CREATE OR REPLACE FUNCTION tv_format(value double precision, format text, day_pattern text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT tv_formatted(CAST(value AS text), value,
                    CASE WHEN value BETWEEN -657434 AND 2958465 THEN tv_asdate(value) END, format, day_pattern)
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_format(value text, format text, day_pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    moment timestamp(0) := tv_asdate(value);
    canonical boolean := value COLLATE "C" ~ '^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$';
BEGIN
    RETURN tv_formatted(CASE WHEN canonical THEN tv_cstr(moment, day_pattern) ELSE value END,
                        CASE WHEN value COLLATE "C" ~ '^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$'
                             THEN CAST(value AS double precision)
                             WHEN canonical THEN tv_number(moment) END,
                        moment, format, day_pattern);
END
$$)",

    // A counter goes on past the keys given to it, as the file's does: moved on to `reached`
    // when it is behind it, never back (a deleted key is not given out again).
    R"(CREATE OR REPLACE FUNCTION tv_counter_past(counter_table regclass, reached bigint) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    counter_sequence regclass;
    last_given bigint;
    given boolean;
BEGIN
    SELECT pg_get_serial_sequence(counter_table::text, a.attname)::regclass INTO counter_sequence
    FROM pg_attribute AS a WHERE a.attrelid = counter_table AND a.attidentity <> '' AND NOT a.attisdropped;
    IF counter_sequence IS NULL OR reached IS NULL THEN
        RETURN;
    END IF;
    EXECUTE format('SELECT last_value, is_called FROM %s', counter_sequence) INTO last_given, given;
    IF reached > last_given OR (reached = last_given AND NOT given) THEN
        PERFORM setval(counter_sequence, reached);
    END IF;
END
$$)",
    // After every INSERT into a table with a counter (its trigger tv_counter): past the highest
    // key written. As the tables' owner, since an account that may add rows holds no right on
    // the counter's sequence; a trigger function cannot be called but by its INSERT.
    R"(CREATE OR REPLACE FUNCTION tv_counter_follows() RETURNS trigger
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
    counter_column name;
    highest bigint;
BEGIN
    SELECT a.attname INTO counter_column
    FROM pg_attribute AS a WHERE a.attrelid = TG_RELID AND a.attidentity <> '' AND NOT a.attisdropped;
    IF counter_column IS NOT NULL THEN
        EXECUTE format('SELECT max(%I) FROM tv_written', counter_column) INTO highest;
        PERFORM tv_counter_past(TG_RELID, highest);
    END IF;
    RETURN NULL;
END
$$)",

    // First and Last: the value of the first or last row of a group, Null included.
    R"(CREATE OR REPLACE FUNCTION tv_first_step(state anycompatiblearray, value anycompatible) RETURNS anycompatiblearray
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN state IS NULL THEN ARRAY[value] ELSE state END $$)",
    R"(CREATE OR REPLACE FUNCTION tv_last_step(state anycompatiblearray, value anycompatible) RETURNS anycompatiblearray
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT ARRAY[value] $$)",
    R"(CREATE OR REPLACE FUNCTION tv_kept(state anycompatiblearray) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT state[1] $$)",
    R"(CREATE OR REPLACE AGGREGATE tv_first(anycompatible) (SFUNC = tv_first_step, STYPE = anycompatiblearray, FINALFUNC = tv_kept))",
    R"(CREATE OR REPLACE AGGREGATE tv_last(anycompatible) (SFUNC = tv_last_step, STYPE = anycompatiblearray, FINALFUNC = tv_kept))",
};

} // namespace

QStringList serverSchemaStatements()
{
    QStringList statements;
    for (const char* statement : Statements)
        statements << QString::fromUtf8(statement);
    return statements;
}

QString savedQueryViewSql(const QString& name, const QString& select)
{
    return QStringLiteral("CREATE VIEW %1 WITH (security_invoker = true) AS %2").arg(sql::quoteIdentifier(name), select);
}

} // namespace engine::postgres
