-- Search: a substring common among the caller's cards (an address fragment like "wiki/")
-- is looked for among the newest cards first, without counting its matches beforehand.
--
-- Counting up to 500 matches first cost as much as the walk itself for a fragment found in
-- one card of ten (the count reads cards until it has them), and the walk re-read its first
-- cards each time it widened. Now the newest cards are read a stretch at a time from where
-- the last stretch ended; when the matches found so far suggest reading more than
-- `walk_limit` cards, every match is collected instead. What is returned and its order are
-- unchanged.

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
  -- The caller's newest cards are read for substring matches `first_walk` at first, then at
  -- least `min_walk` at a time, up to `walk_limit` in all.
  first_walk constant int := 250;
  min_walk   constant int := 100;
  walk_limit constant int := 20000;
  span       int;
  walked     int := 0;
  last_at    timestamptz;
  last_id    uuid;
  more_ids   uuid[];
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
    -- Here word_ids holds every word match. The caller's own substring matches, newest
    -- first. A common fragment turns up among the newest cards, so those are read first, a
    -- stretch at a time from where the last one ended, each as long as the matches found so
    -- far suggest. When they suggest reading more than `walk_limit` cards in all, every match
    -- is collected instead (through the trigram indexes, cheap for a rare fragment).
    own_ids := '{}';
    span := first_walk;
    loop
      execute $sql$
        with walked as materialized (
          select c.id, c.created_at,
                 (c.title operator(pg_catalog.~~*) $2
                  or c.url operator(pg_catalog.~~*) $2
                  or c.description operator(pg_catalog.~~*) $2) and c.id <> all ($3) as hit
            from public.bookmarks c
           where c.user_id = $1 and c.deleted_at is null
             and ($6::timestamptz is null
                  or c.created_at <= $6 and (c.created_at < $6 or c.id > $7))
           order by c.created_at desc nulls last, c.id
           limit $5
        )
        select (select pg_catalog.count(*) from walked),
               (select w.created_at from walked w order by w.created_at, w.id desc limit 1),
               (select w.id from walked w order by w.created_at, w.id desc limit 1),
               array(select w.id from walked w where w.hit
                      order by w.created_at desc nulls last, w.id
                      limit $4)
      $sql$ into found_count, last_at, last_id, more_ids
        using me, pattern, word_ids, need - pg_catalog.cardinality(own_ids), span, last_at, last_id;
      own_ids := own_ids || more_ids;
      walked := walked + found_count;
      -- Enough, or every card of the caller read.
      exit when pg_catalog.cardinality(own_ids) >= need or found_count < span;
      -- How far the matches found so far suggest reading on.
      span := case when pg_catalog.cardinality(own_ids) = 0 then walk_limit
                   else pg_catalog.ceil((need - pg_catalog.cardinality(own_ids))::numeric * walked
                                        / pg_catalog.cardinality(own_ids) * 1.1)::int end;
      -- Too sparse among the newest cards for reading on to pay: every match is collected.
      if walked + span > walk_limit then
        own_ids := null;
        exit;
      end if;
      span := greatest(min_walk, span);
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
