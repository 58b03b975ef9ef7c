-- The read rule of cards as two permissive policies: the caller's own cards, and the live
-- cards of the collections the caller can read. Who sees what is unchanged (permissive
-- policies are ORed, and these are exactly the two sides of the former rule).
--
-- One OR inside one policy can only be read as a bitmap of every matching row, sorted
-- afterwards: each page of a list and each chunk of an unpaged read went through all of the
-- caller's cards, and for an order by id alone the planner preferred walking the primary
-- key across every user's rows. With one policy per side, tavrin-server reads an ordered
-- page as one ordered index range per side, merged (see the keys-first read in rest_plan).
--
-- The policy is only replaced from the exact rule it had; a rule in any other form was
-- changed in between, and replacing it from here would undo that change silently.

do $$
declare
  current_rule text;
begin
  select pol.qual into current_rule
    from pg_catalog.pg_policies pol
   where pol.schemaname = 'public' and pol.tablename = 'bookmarks'
     and pol.policyname = 'bookmarks_select';
  if current_rule is null then
    if not exists (select 1 from pg_catalog.pg_policies pol
                    where pol.schemaname = 'public' and pol.tablename = 'bookmarks'
                      and pol.policyname in ('bookmarks_select_own', 'bookmarks_select_shared')) then
      raise exception 'policy bookmarks_select on public.bookmarks is missing';
    end if;
  elsif current_rule is distinct from
        '((user_id = ( SELECT auth.uid() AS uid)) OR ((deleted_at IS NULL) AND (collection_id = ANY (ARRAY( SELECT private.readable_collection_ids() AS readable_collection_ids)))))' then
    raise exception 'policy bookmarks_select on public.bookmarks is not in the form this migration splits: %',
      current_rule;
  end if;

  if not exists (select 1 from pg_catalog.pg_policies pol
                  where pol.schemaname = 'public' and pol.tablename = 'bookmarks'
                    and pol.policyname = 'bookmarks_select_own') then
    create policy bookmarks_select_own on public.bookmarks
      for select to authenticated
      using (user_id = (select auth.uid()));
  end if;
  if not exists (select 1 from pg_catalog.pg_policies pol
                  where pol.schemaname = 'public' and pol.tablename = 'bookmarks'
                    and pol.policyname = 'bookmarks_select_shared') then
    create policy bookmarks_select_shared on public.bookmarks
      for select to authenticated
      using (deleted_at is null
             and collection_id = any (array(select private.readable_collection_ids())));
  end if;
  drop policy if exists bookmarks_select on public.bookmarks;
end
$$;
