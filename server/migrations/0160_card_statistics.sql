-- The figures of the statistics screen, computed where the cards are: one small answer
-- instead of every live card sent to the client. The function runs as the caller, so the
-- row rules decide which cards count (the caller's own and those of collections shared with
-- them), exactly as a read of the table would.
--
-- A card's domain is its stored domain, or the host of its address when none is stored; a
-- tag held twice by one card counts twice. The top lists hold at most seven names, most
-- frequent first, names of equal count in name order.
create or replace function public.card_statistics(p_since timestamptz)
  returns jsonb
  language sql stable security invoker
  set search_path = ''
  as $$
    with live as materialized (
      select b.type, b.is_favorite, b.created_at, b.tags,
             coalesce(nullif(b.domain, ''), private.url_host(b.url)) as domain
        from public.bookmarks b
       where b.deleted_at is null
    ),
    domains as (
      select l.domain as name, pg_catalog.count(*) as n
        from live l
       where l.domain is not null and l.domain <> ''
       group by l.domain
       order by n desc, name
       limit 7
    ),
    tags as (
      select t.name, pg_catalog.count(*) as n
        from live l
             cross join lateral pg_catalog.unnest(l.tags) as t (name)
       where t.name is not null
       group by t.name
       order by n desc, t.name
       limit 7
    )
    select pg_catalog.jsonb_build_object(
      'total', (select pg_catalog.count(*) from live),
      'notes', (select pg_catalog.count(*) from live l where l.type = 'note'),
      'favorites', (select pg_catalog.count(*) from live l where l.is_favorite),
      'last_30_days', (select pg_catalog.count(*) from live l where l.created_at > p_since),
      'top_domains', coalesce((select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_array(d.name, d.n)
                                                          order by d.n desc, d.name)
                                 from domains d), '[]'::jsonb),
      'top_tags', coalesce((select pg_catalog.jsonb_agg(pg_catalog.jsonb_build_array(t.name, t.n)
                                                       order by t.n desc, t.name)
                              from tags t), '[]'::jsonb))
  $$;

revoke execute on function public.card_statistics(timestamptz) from public, anon;
grant execute on function public.card_statistics(timestamptz) to authenticated, service_role;
