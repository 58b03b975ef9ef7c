-- Search: the best matches of a one-word query read from the search postings (0133)
-- instead of ranking every match.
--
-- The postings of the word's first four characters are read best bound first, and each
-- card's rank is computed from the posting's own lexemes (the same rank as from the whole
-- vector). The best 150 on each side (the caller's own cards, the other cards of the
-- collections they can read) give a 100th rank; then every card whose bound reaches that
-- rank is ranked, and its first 100 are the answer: every other card ranks strictly lower
-- (its bound is lower, or it has no posting and ranks at most 0.2). When that cannot be
-- settled cheaply (fewer than 100 matches among the first candidates, a 100th rank of 0.2 or
-- less, or too many cards reaching it), and for queries of several words or of words shorter
-- than four characters, the former path runs. Results and their order are unchanged.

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
  r100       float8;
  read_count bigint;
  top_ids    uuid[];
begin
  -- The bounds and the postings' lexemes stand for a query of this one word only.
  if operand is null or pg_catalog.char_length(operand) < 4
     or words is null or pg_catalog.numnode(words) <> 1 then
    return null;
  end if;
  key := pg_catalog.left(operand, 4);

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
  if read_count < 100 or r100 <= 0.2 + margin then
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

create or replace function public.search_bookmarks(search_query text)
  returns setof public.bookmarks
  language plpgsql stable security definer
  set search_path = ''
  set max_parallel_workers_per_gather = 0
  as $$
declare
  me         uuid := auth.uid();
  wanted     text := pg_catalog.left(pg_catalog.btrim(coalesce(search_query, '')), 256);
  words      tsquery;
  pattern    text;
  shared     uuid[];
  word_count bigint;
  word_ids   uuid[];
  operands   text[];
  need       int;
  own_ids    uuid[];
  text_ids   uuid[];
  -- Up to `few` substring matches of the caller's are collected whole; with more, the newest
  -- `walk` cards are read in order first, widened up to `walk_limit`.
  few        constant int := 500;
  walk       constant int := 1000;
  walk_limit constant int := 20000;
  span       int;
  found_count bigint;
begin
  if me is null then
    raise exception 'Sign in to search' using errcode = '42501';
  end if;
  if wanted = '' then
    return;
  end if;

  words := private.search_tsquery(wanted);
  pattern := '%' || pg_catalog.replace(pg_catalog.replace(pg_catalog.replace(
               wanted, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  shared := array(select private.readable_collection_ids());

  -- One word: the best 100 from the search postings, when they settle it.
  operands := array(select t.lexeme
                      from pg_catalog.unnest(pg_catalog.to_tsvector('pg_catalog.russian', wanted)) as t);
  if pg_catalog.cardinality(operands) = 1 then
    word_ids := private.search_best_by_postings(operands[1], words, me, shared);
    if word_ids is not null then
      return query
        select b.*
          from pg_catalog.unnest(word_ids) with ordinality as page (id, position)
          join public.bookmarks b on b.id = page.id
         order by page.position;
      return;
    end if;
  end if;

  -- The word matches, best first: the first 100 and how many there are.
  execute $sql$
    with word_hits as materialized (
      select s.bookmark_id, s.created_at, pg_catalog.ts_rank_cd(s.vector, $1) as rank
        from private.card_search s
       where s.vector operator(pg_catalog.@@) $1
         and (s.user_id = $2 or s.collection_id = any ($3))
    )
    select (select pg_catalog.count(*) from word_hits),
           array(select w.bookmark_id from word_hits w
                  order by w.rank desc nulls last, w.created_at desc, w.bookmark_id
                  limit 100)
  $sql$ into word_count, word_ids using words, me, shared;

  need := 100 - least(word_count, 100)::int;
  if need > 0 then
    -- Here word_ids holds every word match. The caller's own substring matches: when there
    -- are only a few, all of them (through the trigram indexes), newest first.
    execute $sql$
      with found as materialized (
        select c.id, c.created_at
          from public.bookmarks c
         where c.user_id = $1 and c.deleted_at is null
           and (c.title operator(pg_catalog.~~*) $2
                or c.url operator(pg_catalog.~~*) $2
                or c.description operator(pg_catalog.~~*) $2)
         limit $5
      )
      select (select pg_catalog.count(*) from found),
             array(select f.id from found f
                    where f.id <> all ($3)
                    order by f.created_at desc, f.id
                    limit $4)
    $sql$ into found_count, own_ids using me, pattern, word_ids, need, few;
    if found_count >= few then
      -- Many: the caller's newest cards in order, a span of them, widened as far as the
      -- matches found so far suggest (a common fragment is found among the newest few
      -- hundred), and all the matches collected only when they are too sparse for that.
      span := walk;
      loop
        execute $sql$
          with walked as materialized (
            select c.id, c.created_at, c.title, c.url, c.description
              from public.bookmarks c
             where c.user_id = $1 and c.deleted_at is null
             order by c.created_at desc nulls last, c.id
             limit $5
          )
          select (select pg_catalog.count(*) from walked),
                 array(select w.id
                         from walked w
                        where (w.title operator(pg_catalog.~~*) $2
                               or w.url operator(pg_catalog.~~*) $2
                               or w.description operator(pg_catalog.~~*) $2)
                          and w.id <> all ($3)
                        order by w.created_at desc nulls last, w.id
                        limit $4)
        $sql$ into found_count, own_ids using me, pattern, word_ids, need, span;
        -- Enough, or every card of the caller read.
        exit when pg_catalog.cardinality(own_ids) >= need or found_count < span;
        if pg_catalog.cardinality(own_ids) = 0 or span >= walk_limit then
          own_ids := null;
          exit;
        end if;
        span := least(walk_limit,
                      pg_catalog.ceil(span::numeric * need / pg_catalog.cardinality(own_ids) * 1.25)::int);
      end loop;
      if own_ids is null then
        execute $sql$
          with found as materialized (
            select c.id, c.created_at
              from public.bookmarks c
             where c.user_id = $1 and c.deleted_at is null
               and (c.title operator(pg_catalog.~~*) $2
                    or c.url operator(pg_catalog.~~*) $2
                    or c.description operator(pg_catalog.~~*) $2)
          )
          select array(select f.id from found f
                        where f.id <> all ($3)
                        order by f.created_at desc, f.id
                        limit $4)
        $sql$ into own_ids using me, pattern, word_ids, need;
      end if;
    end if;
    -- With the shared collections' matches (other people's cards), newest first.
    if pg_catalog.cardinality(shared) = 0 then
      text_ids := own_ids;
    else
      execute $sql$
        with found as materialized (
          select c.id, c.created_at
            from public.bookmarks c
           where c.collection_id = any ($1) and c.deleted_at is null
             and c.user_id is distinct from $5
             and (c.title operator(pg_catalog.~~*) $2
                  or c.url operator(pg_catalog.~~*) $2
                  or c.description operator(pg_catalog.~~*) $2)
        )
        select array(
          select h.id
            from (select f.id, f.created_at from found f where f.id <> all ($3)
                  union all
                  select c.id, c.created_at from public.bookmarks c where c.id = any ($6)) h
           order by h.created_at desc, h.id
           limit $4)
      $sql$ into text_ids using shared, pattern, word_ids, need, me, own_ids;
    end if;
  end if;

  return query
    select b.*
      from pg_catalog.unnest(word_ids || coalesce(text_ids, '{}'::uuid[]))
             with ordinality as page (id, position)
      join public.bookmarks b on b.id = page.id
     order by page.position;
end
$$;

revoke all on function public.search_bookmarks(text) from public, anon, authenticated;
grant execute on function public.search_bookmarks(text) to authenticated;
