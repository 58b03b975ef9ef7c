-- Search: one-word queries whose stem has three characters ("кофе" -> коф, "дом", "api")
-- answered from the search postings too.
--
-- Such a stem matches every lexeme beginning with it, across several four-character
-- beginnings (кофе..., кофт..., кофр...), so it gets postings of its own: for each live card
-- and each three-character beginning of its lexemes, those lexemes with their positions and
-- weights, and the sum of their weights. The rows of lexemes shorter than four characters
-- under their own name (never read: a shorter word fell back to ranking every match) are
-- replaced by these; lexemes of one or two characters get none.
--
-- These rows are kept only above 0.45 (the title, or several mentions): a three-character
-- beginning gathers about as many rows as the four-character ones, and a common short stem
-- has a 100th rank of 1 or more anyway. A card without such a row ranks at most 0.4 for the
-- word, so the postings settle a query when its 100th rank is above that; otherwise the
-- former path runs. Results and their order are unchanged.

create or replace function private.card_search_posting_bounds(vector tsvector)
  returns table (prefix text, bound float8, terms tsvector)
  language sql immutable parallel safe
  set search_path = ''
  as $$
    select l.prefix, pg_catalog.sum(l.score),
           pg_catalog.string_agg(l.term, ' ')::pg_catalog.tsvector
      from (select k.prefix, t.score, t.term
              from (select t.lexeme,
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
                      from pg_catalog.unnest(vector) as t
                     where pg_catalog.char_length(t.lexeme) >= 3) as t
                   cross join lateral
                     (values (pg_catalog.left(t.lexeme, 3) collate pg_catalog."C"),
                             (case when pg_catalog.char_length(t.lexeme) >= 4
                                   then pg_catalog.left(t.lexeme, 4) collate pg_catalog."C" end))
                       as k (prefix)
             where k.prefix is not null) as l
     group by l.prefix
    having pg_catalog.sum(l.score) > case when pg_catalog.char_length(l.prefix) = 3 then 0.45 else 0.25 end
  $$;

revoke all on function private.card_search_posting_bounds(tsvector) from public;

create or replace function private.search_best_by_postings(
    operand text, words tsquery, me uuid, shared uuid[])
  returns uuid[]
  language plpgsql stable
  set search_path = ''
  as $$
declare
  first_read constant int := 150;
  -- Ranking more than this many is not much cheaper than ranking every match.
  read_limit constant int := 10000;
  -- Covers the rounding between the stored bounds (decimal weights, float4) and ts_rank_cd
  -- (float4 weights summed in double, rounded to float4); it only widens what is ranked.
  margin     constant float8 := 1e-4;
  key        text;
  unkept     float8;
  r100       float8;
  read_count bigint;
  top_ids    uuid[];
begin
  -- The bounds and the postings' lexemes stand for a query of this one word only. A word of
  -- three characters reads the postings of everything beginning with it.
  if operand is null or pg_catalog.char_length(operand) < 3
     or words is null or pg_catalog.numnode(words) <> 1 then
    return null;
  end if;
  key := pg_catalog.left(operand, 4);
  -- The most a card without a posting for the key can rank.
  unkept := case when pg_catalog.char_length(key) = 4 then 0.2 else 0.4 end;

  select pg_catalog.min(t.rank), pg_catalog.count(*)
    into r100, read_count
    from (select pg_catalog.ts_rank_cd(c.terms, words) as rank
            from ((select p.bookmark_id, p.created_at, p.terms
                     from private.card_search_postings p
                    where p.user_id = me and p.prefix = key
                    order by p.bound desc
                    limit first_read)
                  union all
                  (select p.bookmark_id, p.created_at, p.terms
                     from private.card_search_postings p
                    where p.collection_id = any (shared) and p.user_id <> me and p.prefix = key
                    order by p.bound desc
                    limit first_read)) as c
           where c.terms operator(pg_catalog.@@) words
           order by 1 desc, c.created_at desc, c.bookmark_id
           limit 100) as t;
  if read_count < 100 or r100 <= unkept + margin then
    return null;
  end if;

  -- Every card that may rank at least as high as the 100th found so far.
  with reaching as materialized (
    select c.bookmark_id, c.created_at, c.terms
      from ((select p.bookmark_id, p.created_at, p.terms
               from private.card_search_postings p
              where p.user_id = me and p.prefix = key and p.bound >= r100 - margin)
            union all
            (select p.bookmark_id, p.created_at, p.terms
               from private.card_search_postings p
              where p.collection_id = any (shared) and p.user_id <> me and p.prefix = key
                and p.bound >= r100 - margin)) as c
     limit read_limit + 1
  )
  select (select pg_catalog.count(*) from reaching),
         array(select r.bookmark_id
                 from reaching r
                where r.terms operator(pg_catalog.@@) words
                order by pg_catalog.ts_rank_cd(r.terms, words) desc, r.created_at desc, r.bookmark_id
                limit 100)
    into read_count, top_ids;
  if read_count > read_limit then
    return null;
  end if;
  return top_ids;
end
$$;

revoke all on function private.search_best_by_postings(text, tsquery, uuid, uuid[]) from public;

-- The postings of the shorter beginnings, for the cards written before this migration.
delete from private.card_search_postings where pg_catalog.char_length(prefix) < 4;
insert into private.card_search_postings
  (bookmark_id, user_id, collection_id, created_at, prefix, bound, terms)
select s.bookmark_id, s.user_id, s.collection_id, s.created_at, b.prefix, b.bound, b.terms
  from private.card_search s,
       lateral private.card_search_posting_bounds(s.vector) as b
 where pg_catalog.char_length(b.prefix) = 3
on conflict (bookmark_id, prefix) do nothing;

analyze private.card_search_postings;
