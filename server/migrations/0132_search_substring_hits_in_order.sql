-- Search: the plain substring matches without ranking them, and only when needed.
--
-- A card that matches the typed text only as a substring (of its title, address or
-- description) and not by its words ranks 0 against the query (null for a query without
-- words), the same for every such card, so these come after every word match, newest first.
-- They therefore need no rank, and none of them are read at all when the word matches
-- already fill the 100 results. Otherwise a few matches are collected whole through the
-- trigram indexes; many are read from the newest cards of the caller in the order of the
-- owner's index until enough are found (a common fragment, say "wiki/", is found among the
-- newest few hundred). Before, every card containing the fragment was fetched and had its
-- rank computed, to be sorted behind the word matches.
-- Results and their order are unchanged.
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
