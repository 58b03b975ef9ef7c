-- Search: the cards that can rank high for a word, readable best first.
--
-- A word like "рецепт" matches a quarter of a large account; ranking each match means
-- reading its whole stored vector (archived texts make those large), so such a search cost
-- hundreds of milliseconds whatever it returned. For a query of one word, the rank of a card
-- (ts_rank_cd, no normalisation) depends only on the positions and weights of the lexemes the
-- word matches, and the word matches only lexemes that begin with it. So for each live card
-- and each beginning of four characters of its lexemes (the whole lexeme when shorter),
-- private.card_search_postings keeps
--   * terms: the card's lexemes that begin so, with their positions and weights: the card's
--     rank for any word of four or more characters beginning so, computed from these, is its
--     rank computed from the whole vector;
--   * bound: the sum of their position weights (A 1.0, B 0.4, C 0.2, D 0.1), an upper bound
--     of that rank, so that the cards are read best first.
-- Only bounds above 0.25 are kept (a lexeme in the title or the tags, or a few in the
-- description, address or archived text): a card without a row for a beginning ranks at most
-- 0.2 for such a word. Keeping every pair of card and lexeme instead would take several
-- times the space of the vectors themselves; these rows are about a fifth of those pairs.
--
-- Kept from private.card_search by a trigger (trash, restore, edits, moves) and filled here
-- for existing cards. Beginnings compare bytewise, as tsquery prefix matching does.

create table if not exists private.card_search_postings (
  bookmark_id   uuid not null,
  user_id       uuid not null,
  collection_id uuid,
  created_at    timestamptz not null,
  prefix        text collate "C" not null,
  bound         real not null,
  terms         tsvector not null,
  primary key (bookmark_id, prefix)
);

revoke all on table private.card_search_postings from public, anon, authenticated;

create index if not exists card_search_postings_owner_idx
  on private.card_search_postings (user_id, prefix, bound desc);
create index if not exists card_search_postings_collection_idx
  on private.card_search_postings (collection_id, prefix, bound desc)
  where collection_id is not null;

-- A card's postings: per beginning of its lexemes, those lexemes as a vector of their own
-- (written out in the text form of a tsvector: quoted lexeme, positions with their weights)
-- and the sum of their position weights, as ts_rank_cd weighs them (a lexeme without
-- positions counts as one D position), where above 0.25.
create or replace function private.card_search_posting_bounds(vector tsvector)
  returns table (prefix text, bound float8, terms tsvector)
  language sql immutable parallel safe
  set search_path = ''
  as $$
    select l.prefix, pg_catalog.sum(l.score),
           pg_catalog.string_agg(l.term, ' ')::pg_catalog.tsvector
      from (select pg_catalog.left(t.lexeme, 4) collate pg_catalog."C" as prefix,
                   coalesce((select pg_catalog.sum(case w when 'A' then 1.0::float8
                                                          when 'B' then 0.4::float8
                                                          when 'C' then 0.2::float8
                                                          else 0.1::float8 end)
                               from pg_catalog.unnest(t.weights) as w), 0.1::float8) as score,
                   '''' || pg_catalog.replace(pg_catalog.replace(t.lexeme, '\', '\\'), '''', '''''')
                     || '''' || coalesce(':' || (select pg_catalog.string_agg(p.pos::text || p.w, ',' order by p.i)
                                               from rows from (pg_catalog.unnest(t.positions),
                                                               pg_catalog.unnest(t.weights))
                                                      with ordinality as p (pos, w, i)), '') as term
              from pg_catalog.unnest(vector) as t) as l
     group by l.prefix
    having pg_catalog.sum(l.score) > 0.25
  $$;

revoke all on function private.card_search_posting_bounds(tsvector) from public;

create or replace function private.sync_card_search_postings()
  returns trigger
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  -- A card leaving the search (trashed, deleted) takes its postings along. This trigger
  -- rather than a foreign key: the key's check on every posting written tripled the cost
  -- of saving a card.
  if tg_op = 'DELETE' then
    delete from private.card_search_postings where bookmark_id = old.bookmark_id;
    return null;
  end if;
  if tg_op = 'UPDATE' and new.vector operator(pg_catalog.=) old.vector then
    if new.user_id is distinct from old.user_id
       or new.collection_id is distinct from old.collection_id
       or new.created_at is distinct from old.created_at then
      update private.card_search_postings
         set user_id = new.user_id, collection_id = new.collection_id, created_at = new.created_at
       where bookmark_id = new.bookmark_id;
    end if;
    return null;
  end if;
  if tg_op = 'INSERT' then
    insert into private.card_search_postings
      (bookmark_id, user_id, collection_id, created_at, prefix, bound, terms)
    select new.bookmark_id, new.user_id, new.collection_id, new.created_at, b.prefix, b.bound, b.terms
      from private.card_search_posting_bounds(new.vector) as b;
    return null;
  end if;
  -- An edit usually touches few of a card's postings (a title word among an archived text's
  -- hundreds): only the postings that changed are written.
  with fresh as materialized (
    select b.prefix, b.bound, b.terms from private.card_search_posting_bounds(new.vector) as b
  ), gone as (
    delete from private.card_search_postings p
     where p.bookmark_id = new.bookmark_id
       and p.prefix not in (select f.prefix from fresh f)
  )
  insert into private.card_search_postings as p
    (bookmark_id, user_id, collection_id, created_at, prefix, bound, terms)
  select new.bookmark_id, new.user_id, new.collection_id, new.created_at, f.prefix, f.bound, f.terms
    from fresh f
  on conflict (bookmark_id, prefix) do update
    set user_id = excluded.user_id, collection_id = excluded.collection_id,
        created_at = excluded.created_at, bound = excluded.bound, terms = excluded.terms
    where (p.user_id, p.collection_id, p.created_at, p.bound, p.terms)
          is distinct from (excluded.user_id, excluded.collection_id, excluded.created_at,
                            excluded.bound, excluded.terms);
  return null;
end
$$;

revoke all on function private.sync_card_search_postings() from public;

create or replace trigger card_search_sync_postings
  after insert or update or delete on private.card_search
  for each row execute function private.sync_card_search_postings();

-- Cards written before this migration.
insert into private.card_search_postings
  (bookmark_id, user_id, collection_id, created_at, prefix, bound, terms)
select s.bookmark_id, s.user_id, s.collection_id, s.created_at, b.prefix, b.bound, b.terms
  from private.card_search s,
       lateral private.card_search_posting_bounds(s.vector) as b
on conflict (bookmark_id, prefix) do nothing;

analyze private.card_search_postings;
