-- Search: cards inserted together are indexed together.
--
-- The search vector and the postings of a new card were written by row triggers, each
-- running its own statements for every card, and a card's postings were worked out with a
-- subquery per lexeme in a function the planner could not fold into the calling query: an
-- import of 10,000 bookmarks spent most of its time there. Now
--   * new cards are indexed once per statement, from the statement's inserted rows: one
--     insert into private.card_search for all of them, and one insert of all their
--     postings. Edits, trash, restore and deletions keep their row triggers, which write
--     only what changed;
--   * a card's postings are worked out by one grouped query over its lexemes and their
--     positions, which the planner folds into the query that asks for them.
-- What is stored is the same as before, row by row: the same rows, bounds and lexemes.

-- The postings of a vector (see 0133 and 0135 for what they hold). Without a SET clause,
-- not strict and not SECURITY DEFINER, so that it is inlined into its callers: these are
-- the index triggers, which run with an empty search path, and every name here is
-- qualified anyway. The sums run in position and lexeme order, as before.
create or replace function private.card_search_posting_bounds(vector tsvector)
  returns table (prefix text, bound float8, terms tsvector)
  language sql immutable parallel safe
  as $$
    select k.prefix,
           pg_catalog.sum(t.score order by t.k),
           pg_catalog.string_agg(t.term, ' ' order by t.k)::pg_catalog.tsvector
      from (select l.k, pg_catalog.min(l.lexeme) as lexeme,
                   pg_catalog.sum(case p.w when 'A' then 1.0::float8
                                           when 'B' then 0.4::float8
                                           when 'C' then 0.2::float8
                                           else 0.1::float8 end order by p.i) as score,
                   '''' || pg_catalog.replace(pg_catalog.replace(pg_catalog.min(l.lexeme), '\', '\\'),
                                              '''', '''''') || ''''
                     || coalesce(':' || pg_catalog.string_agg(p.pos::text || p.w, ',' order by p.i), '')
                     as term
              from pg_catalog.unnest(vector) with ordinality as l (lexeme, positions, weights, k)
                   -- A lexeme without positions counts as one D position and is written bare.
                   left join lateral rows from (pg_catalog.unnest(l.positions),
                                                pg_catalog.unnest(l.weights))
                                       with ordinality as p (pos, w, i) on true
             where pg_catalog.char_length(l.lexeme) >= 3
             group by l.k) as t
           cross join lateral
             (values (pg_catalog.left(t.lexeme, 3) collate pg_catalog."C"),
                     (case when pg_catalog.char_length(t.lexeme) >= 4
                           then pg_catalog.left(t.lexeme, 4) collate pg_catalog."C" end))
               as k (prefix)
     where k.prefix is not null
     group by k.prefix
    having pg_catalog.sum(t.score)
           > case when pg_catalog.char_length(k.prefix) = 3 then 0.45 else 0.25 end
  $$;

revoke all on function private.card_search_posting_bounds(tsvector) from public;

create or replace function private.sync_inserted_card_search()
  returns trigger
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  insert into private.card_search (bookmark_id, user_id, collection_id, created_at, vector)
  select n.id, n.user_id, n.collection_id, n.created_at,
         private.card_search_vector(n.title, n.description, n.url, n.tags, n.full_text)
    from inserted n
   where n.deleted_at is null
  on conflict (bookmark_id) do update
    set user_id = excluded.user_id, collection_id = excluded.collection_id,
        created_at = excluded.created_at, vector = excluded.vector;
  return null;
end
$$;

revoke all on function private.sync_inserted_card_search() from public;

create or replace function private.sync_inserted_card_search_postings()
  returns trigger
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  insert into private.card_search_postings
    (bookmark_id, user_id, collection_id, created_at, prefix, bound, terms)
  select n.bookmark_id, n.user_id, n.collection_id, n.created_at, b.prefix, b.bound, b.terms
    from inserted n,
         lateral private.card_search_posting_bounds(n.vector) as b;
  return null;
end
$$;

revoke all on function private.sync_inserted_card_search_postings() from public;

-- A trigger with a transition table serves one kind of event, so the row triggers give up
-- inserts to the statement triggers.
create or replace trigger bookmarks_sync_search
  after update on public.bookmarks
  for each row execute function private.sync_card_search();

create or replace trigger bookmarks_sync_search_inserted
  after insert on public.bookmarks
  referencing new table as inserted
  for each statement execute function private.sync_inserted_card_search();

create or replace trigger card_search_sync_postings
  after update or delete on private.card_search
  for each row execute function private.sync_card_search_postings();

create or replace trigger card_search_sync_postings_inserted
  after insert on private.card_search
  referencing new table as inserted
  for each statement execute function private.sync_inserted_card_search_postings();
