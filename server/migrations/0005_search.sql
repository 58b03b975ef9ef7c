-- Full-text search over cards.
--
-- The "russian" configuration stems Cyrillic words with the Russian stemmer and Latin
-- words with the English one, so one vector serves both languages. Weights: title A,
-- tags B, description and address C, archived text D. Long texts are cut before
-- indexing so that no card can exceed the size limit of a tsvector and fail its write.

create function private.card_search_vector(
    title text, description text, url text, tags text[], full_text text)
  returns tsvector
  language sql immutable parallel safe
  set search_path = ''
  as $$
    select pg_catalog.setweight(
             pg_catalog.to_tsvector('pg_catalog.russian', coalesce(title, '')), 'A')
        || pg_catalog.setweight(
             pg_catalog.to_tsvector('pg_catalog.russian',
               coalesce(pg_catalog.array_to_string(tags, ' '), '')), 'B')
        || pg_catalog.setweight(
             pg_catalog.to_tsvector('pg_catalog.russian',
               pg_catalog.left(coalesce(description, ''), 20000) || ' ' || coalesce(url, '')),
             'C')
        || pg_catalog.setweight(
             pg_catalog.to_tsvector('pg_catalog.russian',
               pg_catalog.left(coalesce(full_text, ''), 200000)), 'D')
  $$;

create index bookmarks_search_idx on public.bookmarks
  using gin (private.card_search_vector(title, description, url, tags, full_text));

-- The words of a typed query as prefix terms that must all occur: the query is
-- normalised exactly like the documents, then every lexeme becomes 'lexeme':*, so a
-- word still being typed already matches. NULL when the query has no words at all.
-- The lexemes are quoted into tsquery text by hand, which bypasses a second round of
-- parsing (that would split hosts and paths differently from the documents).
create function private.search_tsquery(query text)
  returns tsquery
  language sql immutable parallel safe
  set search_path = ''
  as $$
    select pg_catalog.string_agg(
             '''' || pg_catalog.replace(pg_catalog.replace(t.lexeme, '\', '\\'), '''', '''''')
                  || ''':*',
             ' & ')::tsquery
      from pg_catalog.unnest(pg_catalog.to_tsvector('pg_catalog.russian', query)) as t
  $$;

revoke all on function private.card_search_vector(text, text, text, text[], text) from public;
revoke all on function private.search_tsquery(text) from public;
grant execute on function private.card_search_vector(text, text, text, text[], text)
  to authenticated, service_role;
grant execute on function private.search_tsquery(text) to authenticated, service_role;

-- The caller's visible live cards (own and shared, decided by the bookmarks policies,
-- since this runs with the caller's rights) that match the words of the query, best
-- first. A plain substring match on title, address and description catches what word
-- matching misses (parts of words, punctuation) and ranks after every word match.
create function public.search_bookmarks(search_query text)
  returns setof public.bookmarks
  language plpgsql stable
  set search_path = ''
  as $$
declare
  wanted  text := pg_catalog.left(pg_catalog.btrim(coalesce(search_query, '')), 256);
  words   tsquery;
  pattern text;
begin
  if auth.uid() is null then
    raise exception 'Sign in to search' using errcode = '42501';
  end if;
  if wanted = '' then
    return;
  end if;

  words := private.search_tsquery(wanted);
  pattern := '%' || pg_catalog.replace(pg_catalog.replace(pg_catalog.replace(
               wanted, '\', '\\'), '%', '\%'), '_', '\_') || '%';

  return query
    select b.*
      from public.bookmarks b
     where b.deleted_at is null
       and (private.card_search_vector(b.title, b.description, b.url, b.tags, b.full_text)
              @@ words
            or b.title ilike pattern
            or b.url ilike pattern
            or b.description ilike pattern)
     order by pg_catalog.ts_rank_cd(
                private.card_search_vector(b.title, b.description, b.url, b.tags, b.full_text),
                words) desc nulls last,
              b.created_at desc,
              b.id
     limit 100;
end
$$;

revoke all on function public.search_bookmarks(text) from public, anon, authenticated;
grant execute on function public.search_bookmarks(text) to authenticated;
