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
                RAISE EXCEPTION 'Invalid pattern string' USING ERRCODE = 'invalid_regular_expression';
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
        RAISE EXCEPTION 'Invalid procedure call' USING ERRCODE = 'invalid_parameter_value';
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
        RAISE EXCEPTION 'Invalid procedure call' USING ERRCODE = 'invalid_parameter_value';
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
    RAISE EXCEPTION 'Invalid procedure call: unknown interval ''%''', interval_text USING ERRCODE = 'invalid_parameter_value';
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_indaterange(value timestamp) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
    IF extract(year FROM value) < 100 OR extract(year FROM value) > 9999 THEN
        RAISE EXCEPTION 'Invalid procedure call: the date is outside the years 100 to 9999' USING ERRCODE = 'datetime_field_overflow';
    END IF;
    RETURN value;
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_dateadd(interval_text text, number double precision, value timestamp) RETURNS timestamp(0)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
    whole bigint := trunc(number);
BEGIN
    RETURN tv_indaterange(CASE tv_interval(interval_text)
        WHEN 'yyyy' THEN value + whole * INTERVAL '1 year'
        WHEN 'q' THEN value + whole * INTERVAL '3 months'
        WHEN 'm' THEN value + whole * INTERVAL '1 month'
        WHEN 'ww' THEN value + whole * INTERVAL '7 days'
        WHEN 'h' THEN value + whole * INTERVAL '1 hour'
        WHEN 'n' THEN value + whole * INTERVAL '1 minute'
        WHEN 's' THEN value + whole * INTERVAL '1 second'
        ELSE value + whole * INTERVAL '1 day' END);
END
$$)",
    // The start of the week holding a day, weeks starting on `first` (1 Sunday .. 7).
    R"(CREATE OR REPLACE FUNCTION tv_weekstart(value timestamp, first integer) RETURNS date
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CAST(value AS date) - ((CAST(extract(dow FROM value) AS integer) + 8 - greatest(first, 1)) % 7)
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_datediff(interval_text text, from_value timestamp, to_value timestamp, first integer DEFAULT 1)
RETURNS bigint LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    from_seconds bigint;
    to_seconds bigint;
BEGIN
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
        WHEN 'ww' THEN (tv_weekstart(to_value, coalesce(first, 1)) - tv_weekstart(from_value, coalesce(first, 1))) / 7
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
BEGIN
    IF interval_text IS NULL OR value IS NULL THEN
        RETURN NULL;
    END IF;
    name := tv_interval(interval_text);
    IF name = 'ww' THEN
        IF coalesce(week_rule, 1) NOT IN (0, 1) THEN
            RAISE EXCEPTION 'Invalid procedure call: only the week holding January 1 starts the year here'
                USING ERRCODE = 'feature_not_supported';
        END IF;
        RETURN (tv_weekstart(value, coalesce(first, 1))
                - tv_weekstart(make_timestamp(CAST(extract(year FROM value) AS integer), 1, 1, 0, 0, 0), coalesce(first, 1))) / 7 + 1;
    END IF;
    RETURN CASE name
        WHEN 'yyyy' THEN extract(year FROM value)
        WHEN 'q' THEN extract(quarter FROM value)
        WHEN 'm' THEN extract(month FROM value)
        WHEN 'y' THEN extract(doy FROM value)
        WHEN 'w' THEN (CAST(extract(dow FROM value) AS integer) + 8 - greatest(coalesce(first, 1), 1)) % 7 + 1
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

    // Format of a date by the dialect's codes (yyyy yy mmmm mmm mm m dd d hh h nn ss AM/PM)
    // or a named format (General Date, Short Date, Long Date, Short Time, Long Time); a
    // number by a named format (General Number, Fixed, Standard, Percent) or 0 and #
    // digits; text as it is.
    R"(CREATE OR REPLACE FUNCTION tv_format(value timestamp, format text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    f text COLLATE "C" := coalesce(format, '');
    named text COLLATE "C" := lower(f);
BEGIN
    IF value IS NULL THEN
        RETURN NULL;
    END IF;
    IF named IN ('', 'general date') THEN
        RETURN tv_cstr(value);
    ELSIF named = 'short date' THEN
        RETURN to_char(value, 'FMMM/FMDD/YYYY');
    ELSIF named = 'long date' THEN
        RETURN to_char(value, 'FMDay, FMMonth FMDD, YYYY');
    ELSIF named = 'short time' THEN
        RETURN to_char(value, 'HH24:MI');
    ELSIF named = 'long time' THEN
        RETURN to_char(value, 'FMHH12:MI:SS AM');
    END IF;
    f := regexp_replace(f, '(AM/PM|am/pm)', 'AM', 'g');
    f := replace(f, 'yyyy', 'YYYY');
    f := replace(f, 'yy', 'YY');
    f := replace(f, 'mmmm', 'FMMonth');
    f := replace(f, 'mmm', 'Mon');
    f := regexp_replace(f, '(^|[^hm:])mm', '\1MM', 'g');
    f := regexp_replace(f, '(^|[^hM:F])m', '\1FMMM', 'g');
    f := replace(f, 'dddd', 'FMDay');
    f := replace(f, 'ddd', 'Dy');
    f := replace(f, 'dd', 'DD');
    f := regexp_replace(f, '(^|[^D])d', '\1FMDD', 'g');
    f := replace(f, 'nn', 'MI');
    f := replace(f, 'ss', 'SS');
    f := CASE WHEN f ~ 'AM' THEN replace(replace(f, 'hh', 'HH12'), 'h', 'FMHH12') ELSE replace(replace(f, 'hh', 'HH24'), 'h', 'FMHH24') END;
    RETURN to_char(value, f);
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_format(value double precision, format text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    named text COLLATE "C" := lower(coalesce(format, ''));
    places integer;
BEGIN
    IF value IS NULL THEN
        RETURN NULL;
    END IF;
    IF named IN ('', 'general number') THEN
        RETURN CAST(value AS text);
    ELSIF named = 'fixed' THEN
        RETURN to_char(round(CAST(value AS numeric), 2), 'FM9999999999999990.00');
    ELSIF named = 'standard' THEN
        RETURN to_char(round(CAST(value AS numeric), 2), 'FM9,999,999,999,999,990.00');
    ELSIF named = 'percent' THEN
        RETURN to_char(round(CAST(value * 100 AS numeric), 2), 'FM9999999999999990.00') || '%';
    ELSIF format ~ '^[0#,]*(\.[0#]+)?$' THEN
        places := coalesce(length(substring(format FROM '\.([0#]+)$')), 0);
        RETURN to_char(round(CAST(value AS numeric), places),
                       'FM' || repeat('9', 15) || translate(regexp_replace(format, '\.([0#]+)$', ''), '#', '9')
                            || CASE WHEN places > 0 THEN '.' || translate(substring(format FROM '\.([0#]+)$'), '#', '9') ELSE '' END);
    END IF;
    RAISE EXCEPTION 'Format ''%'' is not known on the server', format USING ERRCODE = 'feature_not_supported';
END
$$)",
    R"(CREATE OR REPLACE FUNCTION tv_format(value text, format text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    moment timestamp(0);
    number double precision;
BEGIN
    IF value IS NULL THEN
        RETURN NULL;
    END IF;
    IF coalesce(format, '') = '' THEN
        RETURN value;
    END IF;
    IF value COLLATE "C" ~ '^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$' THEN
        RETURN tv_format(CAST(value AS double precision), format);
    END IF;
    moment := tv_asdate(value);
    RETURN CASE WHEN moment IS NULL THEN value ELSE tv_format(moment, format) END;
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
