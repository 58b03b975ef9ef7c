-- Card search at index speed.
--
-- search_bookmarks used to run with the caller's rights. Under row-level security the
-- planner only lets leakproof operators become index conditions, and neither @@ nor ILIKE is
-- one, so the word index was never used and every search recomputed the search vector of
-- every visible card. Now:
--   * each live card's search vector is stored once, when the card is written, in
--     private.card_search together with what the visibility rule and the ordering need
--     (owner, collection, creation time), with a GIN index over the vectors;
--   * trigram indexes serve the plain substring match on title, address and description;
--   * the procedure runs with its owner's rights and states the caller's visibility rule
--     itself: the caller's own live cards and the live cards of the collections they own or
--     belong to, through the same helper the bookmarks read policy uses.
-- Results and their order are those of the former procedure.

do $$
begin
  if not exists (select 1 from pg_catalog.pg_extension where extname = 'pg_trgm') then
    if not exists (select 1 from pg_catalog.pg_namespace where nspname = 'extensions') then
      create schema extensions;
    end if;
    create extension pg_trgm with schema extensions;
  end if;
end
$$;

create table if not exists private.card_search (
  bookmark_id   uuid primary key references public.bookmarks (id) on delete cascade,
  user_id       uuid not null,
  collection_id uuid,
  created_at    timestamptz not null,
  vector        tsvector not null
);

revoke all on table private.card_search from public, anon, authenticated;

-- The words index is keyed by owner and by collection as well (btree_gin), so that a search
-- reads the matching cards of the caller's own and shared collections only, not every
-- user's matches of a common word. Either index also serves the words alone.
do $$
begin
  if not exists (select 1 from pg_catalog.pg_extension where extname = 'btree_gin') then
    create extension btree_gin with schema extensions;
  end if;
end
$$;
create index if not exists card_search_owner_vector_idx
  on private.card_search using gin (user_id, vector);
create index if not exists card_search_collection_vector_idx
  on private.card_search using gin (collection_id, vector);

-- Keeps private.card_search in step with the live cards. Trashed cards leave it and come
-- back when restored; deleted cards leave through the foreign key. The vector is only
-- recomputed when a searched column changed.
create or replace function private.sync_card_search()
  returns trigger
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  if new.deleted_at is not null then
    delete from private.card_search where bookmark_id = new.id;
    return null;
  end if;
  if tg_op = 'UPDATE' and old.deleted_at is null
     and new.title is not distinct from old.title
     and new.description is not distinct from old.description
     and new.url is not distinct from old.url
     and new.tags is not distinct from old.tags
     and new.full_text is not distinct from old.full_text then
    if new.user_id is distinct from old.user_id
       or new.collection_id is distinct from old.collection_id
       or new.created_at is distinct from old.created_at then
      update private.card_search
         set user_id = new.user_id, collection_id = new.collection_id, created_at = new.created_at
       where bookmark_id = new.id;
    end if;
    return null;
  end if;
  insert into private.card_search (bookmark_id, user_id, collection_id, created_at, vector)
  values (new.id, new.user_id, new.collection_id, new.created_at,
          private.card_search_vector(new.title, new.description, new.url, new.tags, new.full_text))
  on conflict (bookmark_id) do update
    set user_id = excluded.user_id, collection_id = excluded.collection_id,
        created_at = excluded.created_at, vector = excluded.vector;
  return null;
end
$$;

revoke all on function private.sync_card_search() from public;

create or replace trigger bookmarks_sync_search
  after insert or update on public.bookmarks
  for each row execute function private.sync_card_search();

-- Cards written before this migration.
insert into private.card_search (bookmark_id, user_id, collection_id, created_at, vector)
select b.id, b.user_id, b.collection_id, b.created_at,
       private.card_search_vector(b.title, b.description, b.url, b.tags, b.full_text)
  from public.bookmarks b
 where b.deleted_at is null
on conflict (bookmark_id) do nothing;

-- The vectors now live in private.card_search; the expression index only cost writes.
drop index if exists public.bookmarks_search_idx;

create index if not exists bookmarks_title_trgm_idx
  on public.bookmarks using gin (title extensions.gin_trgm_ops) where deleted_at is null;
create index if not exists bookmarks_url_trgm_idx
  on public.bookmarks using gin (url extensions.gin_trgm_ops) where deleted_at is null;
create index if not exists bookmarks_description_trgm_idx
  on public.bookmarks using gin (description extensions.gin_trgm_ops) where deleted_at is null;

-- The caller's visible live cards that match the words of the query, best first. A plain
-- substring match on title, address and description catches what word matching misses
-- (parts of words, punctuation) and ranks after every word match. The statement is planned
-- for the actual query each time (EXECUTE), as a plan made for an unknown pattern cannot pick
-- the trigram indexes. Parallel workers cost more to start than a search takes.
create or replace function public.search_bookmarks(search_query text)
  returns setof public.bookmarks
  language plpgsql stable security definer
  set search_path = ''
  set max_parallel_workers_per_gather = 0
  as $$
declare
  me      uuid := auth.uid();
  wanted  text := pg_catalog.left(pg_catalog.btrim(coalesce(search_query, '')), 256);
  words   tsquery;
  pattern text;
  shared  uuid[];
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

  return query execute $sql$
    with word_hits as materialized (
      select s.bookmark_id, s.created_at, pg_catalog.ts_rank_cd(s.vector, $1) as rank
        from private.card_search s
       where s.vector operator(pg_catalog.@@) $1
         and (s.user_id = $3 or s.collection_id = any ($4))
    ), text_hits as (
      select b.id, b.created_at
        from public.bookmarks b
       where b.deleted_at is null
         and (b.user_id = $3 or b.collection_id = any ($4))
         and (b.title operator(pg_catalog.~~*) $2
              or b.url operator(pg_catalog.~~*) $2
              or b.description operator(pg_catalog.~~*) $2)
         and b.id not in (select w.bookmark_id from word_hits w)
    ), hits as (
      select w.bookmark_id, w.created_at, w.rank from word_hits w
      union all
      select t.id, t.created_at,
             (select pg_catalog.ts_rank_cd(s.vector, $1)
                from private.card_search s where s.bookmark_id = t.id)
        from text_hits t
    ), best as (
      select h.bookmark_id, h.created_at, h.rank
        from hits h
       order by h.rank desc nulls last, h.created_at desc, h.bookmark_id
       limit 100
    )
    select b.*
      from best
      join public.bookmarks b on b.id = best.bookmark_id
     order by best.rank desc nulls last, best.created_at desc, best.bookmark_id
  $sql$ using words, pattern, me, shared;
end
$$;

revoke all on function public.search_bookmarks(text) from public, anon, authenticated;
grant execute on function public.search_bookmarks(text) to authenticated;
